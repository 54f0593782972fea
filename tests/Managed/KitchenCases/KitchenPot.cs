using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.Kitchen
{
    // The pot stage's items: the pouring ingredients, the bowls, the spoon, the pieces' decals.
    public static class KitchenPot
    {
        static void Drag(Vector3 from, params Vector3[] through)
        {
            SceneFinger.Down(KitchenKit.Pixel(from));
            foreach (Vector3 to in through)
                SceneFinger.Move(KitchenKit.Pixel(to));
            SceneFinger.Up(KitchenKit.Pixel(through.Length > 0 ? through[through.Length - 1] : from));
        }

        [Case]
        static void AnIngredientPoursOnlyWithItsSpoutOverThePot()
        {
            KitchenKit.Clear();
            var fixture = new PotFixture();
            CharacterAnimator cook = KitchenKit.Character("Cook", new Vector3(2.5F, 2.5F, 0F));
            GameObject item = PotFixture.PouringItem(GameNamesKitchen.Objects.Ingredient, cook, new Vector3(0.5F, 0F, -1F));
            var ingredient = item.AddComponent<DropIngredient>();
            ingredient.dropPrefab = PotFixture.DropPrefab();
            Stepper.Step(1);
            FloorKit.TakeLog();
            float z = item.transform.position.z;

            // Released with the spout beside the pot: it stays where it was let go.
            Vector3 outside = new Vector3(-2.5F, 2F, 0F);
            Drag(item.transform.position, new Vector3(0F, 2.5F, 0F), outside);
            Check.That(item.transform.parent == null, "taken out of the hand to the character's parent");
            Check.That(cook.idleHeld, "the character reacted and holds its idle");
            string log = FloorKit.TakeLog();
            Check.Equal(1, KitchenKit.Sounds(log, 0), "the pick-up sound");
            Check.Equal(1, KitchenKit.Sounds(log, 1), "the character's reaction");
            Check.Near(outside.x, item.transform.position.x, 0.02, "left at the release, x");
            Check.Near(outside.y, item.transform.position.y, 0.02, "left at the release, y");
            Check.Equal(z, item.transform.position.z, "its own z");
            Check.That(item.collider.enabled, "it can be taken again");
            Check.That(!ingredient.dragging, "the drag ended");

            // Again, now with the spout over the pot: it settles at the pour point.
            Vector3 over = PotFixture.PotAt + new Vector3(0.2F, 0.3F, 0F) - PotFixture.Spout;
            Drag(item.transform.position, over);
            Check.Equal(0, KitchenKit.Sounds(FloorKit.TakeLog(), 0), "the pick-up sound only once");
            Vector3 pour = PotFixture.PotAt + PotFixture.PourPoint;
            Check.Near(pour.x - PotFixture.Spout.x, item.transform.position.x, 1e-4, "settled, x");
            Check.Near(pour.y - PotFixture.Spout.y, item.transform.position.y, 1e-4, "settled, y");
            Check.That(!item.collider.enabled, "no more presses");
            GameObject drop = null;
            for (int frame = 0; frame < 80 && drop == null; ++frame)
            {
                Stepper.Step(1);
                drop = ingredient.drop;
            }
            Check.NotNull(drop, "the pouring animation's end lets a drop fall");
            if (drop == null)
                return;
            Check.Near(ingredient.spout.position.x, drop.transform.position.x, 0.05, "from the spout");
            float top = drop.transform.position.y;
            // Half a second, cubic-in: 28 frames in it has fallen two thirds of the 3.
            Stepper.Step(28);
            Check.That(drop != null && drop.transform.position.y < top - 1F, "falling");
            Stepper.Step(10);
            Check.That(drop == null, "landed and gone");
            Check.That(fixture.splash.renderer.enabled, "the splash shows");
            Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 21), "with its sound");
            Check.That(item != null, "the item waits for its second animation");
            Stepper.Step(40);
            Check.That(item == null, "gone at the end of its second animation");
            FloorKit.Clear();
        }

        [Case]
        static void TheLastIngredientEndsWithThePiecesAndTheSplashsFinalLook()
        {
            KitchenKit.Clear();
            var fixture = new PotFixture();
            CharacterAnimator cook = KitchenKit.Character("Cook", new Vector3(2.5F, 2.5F, 0F));
            GameObject item = PotFixture.PouringItem(GameNamesKitchen.Objects.LastIngredient, cook, new Vector3(0.5F, 0F, -1F));
            var last = item.AddComponent<DropIngredientCopy>();
            last.dropPrefab = PotFixture.DropPrefab();
            var pieces = new List<CompositeSpriteControl>();
            for (int i = 0; i < 2; ++i)
                pieces.Add(PotFixture.Piece("Piece" + i, 1, 1, 1).GetComponent<CompositeSpriteControl>());
            Stepper.Step(1);
            FloorKit.TakeLog();
            Drag(item.transform.position, PotFixture.PotAt - PotFixture.Spout);
            Check.Equal(0, KitchenKit.Sounds(FloorKit.TakeLog(), 0), "the copy picks up silently");
            Check.That(cook.idleHeld, "its character reacted");
            for (int frame = 0; frame < 100 && item != null; ++frame)
                Stepper.Step(1);
            Check.That(item == null, "gone once its drop landed");
            string log = FloorKit.TakeLog();
            Check.Equal(1, KitchenKit.Sounds(log, 18), "the final sound");
            Check.Equal(0, KitchenKit.Sounds(log, 21), "no splash sound for the last one");
            Check.Equal(2, fixture.splash.GetComponent<CompositeSpriteControl>().CurrentAnimIndex, "the splash's final look");
            foreach (CompositeSpriteControl piece in pieces)
                Check.That(piece.Animating && piece.CurrentAnimIndex == 0, piece.name + " plays its last animation");
            FloorKit.Clear();
        }

        // A release anywhere pours a bowl that stands over the pot; one beside it stays.
        [Case]
        static void AReleaseAnywherePoursABowlStandingOverThePot()
        {
            KitchenKit.Clear();
            var fixture = new PotFixture();
            GameObject over = PotFixture.Bowl(GameNamesKitchen.Objects.BowlPrefix + 1, 1, PotFixture.PotAt + new Vector3(0.5F, 0.2F, -1F));
            GameObject beside = PotFixture.Bowl(GameNamesKitchen.Objects.BowlPrefix + 2, 2, new Vector3(-2.5F, 2.5F, -1F));
            var pieces = new List<GameObject>();
            for (int i = 0; i < 3; ++i)
                pieces.Add(PotFixture.Piece("Piece" + i, 1, 3, 2));
            GameObject other = PotFixture.Piece("Other", 2, 1, 1);
            GameObject elsewhere = KitchenKit.Pressable("Elsewhere", new Vector3(2.5F, 3.5F, -1F), new Vector2(1F, 1F));
            Stepper.Step(1);
            foreach (GameObject piece in pieces)
            {
                piece.collider.enabled = false;
                over.GetComponent<DragContainer>().DropInside(piece);
            }
            other.collider.enabled = false;
            beside.GetComponent<DragContainer>().DropInside(other);
            Stepper.Step(1);
            FloorKit.TakeLog();
            KitchenKit.Tap(elsewhere.transform.position);
            string log = FloorKit.TakeLog();
            Check.Equal(0, KitchenKit.Sounds(log, 4), "no bowl was pressed");
            Check.Equal(1, KitchenKit.Sounds(log, 44), "the sparkle's sound");
            Check.That(!over.collider.enabled, "the poured bowl takes no presses");
            Check.That(ParticleHost.Emits(fixture.stream), "the stream runs");
            Check.Equal(SparkleBurst.BurstParticles, ParticleHost.Count(fixture.sparkle), "one burst of 25");
            foreach (GameObject piece in pieces)
            {
                Check.That(piece.transform.parent == fixture.pot.transform, piece.name + " is the pot's");
                Check.That(piece.collider.enabled, piece.name + " can be touched again");
                Check.Near(PotFixture.PotAt.z + PotFixture.AreaZ, piece.transform.position.z, 1e-5, piece.name + " at the area's z");
                Check.That(fixture.pot.GetComponent<BoxCollider>().bounds.Contains(
                               new Vector3(piece.transform.position.x, piece.transform.position.y, PotFixture.PotAt.z)), piece.name + " over the pot");
                int shown = 0;
                foreach (SpotDecal decal in piece.GetComponentsInChildren<SpotDecal>())
                    shown += decal.renderer.enabled ? 1 : 0;
                Check.Equal(1, shown, piece.name + " shows one decal");
            }
            Check.That(other.transform.parent == beside.transform && !other.collider.enabled, "the bowl beside the pot keeps its piece");
            Stepper.Step(66);
            Check.That(over == null, "the poured bowl went a second later");
            Check.That(beside != null, "the other stays");
            // Pressing the other bowl makes its sound and drags it; released over the pot it pours too.
            SceneFinger.Down(KitchenKit.Pixel(beside.transform.position));
            Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 4), "the bowl's pick sound");
            SceneFinger.Move(KitchenKit.Pixel(PotFixture.PotAt));
            SceneFinger.Up(KitchenKit.Pixel(PotFixture.PotAt));
            Check.That(other.transform.parent == fixture.pot.transform, "dragged over the pot and poured");
            FloorKit.Clear();
        }

        // The spoon counts a frame only when the pointer moved more than 0.2 since the last counted mark.
        [Case]
        static void StirringCountsOnlyBriskFrames()
        {
            KitchenKit.Clear();
            CharacterAnimator cook = KitchenKit.Character("Cook", new Vector3(2F, 2F, 0F));
            GameObject spoon = KitchenKit.Pressable(GameNamesKitchen.Objects.Spoon, Vector3.zero, new Vector2(1F, 1F), cook.gameObject);
            spoon.transform.localPosition = new Vector3(-0.5F, 0F, -1F);
            var tool = spoon.AddComponent<PotStirringTool>();
            Check.Equal(5F, tool.requiredTime, "five seconds");
            Check.Equal(Vector3.zero, tool.lastPointer, "no mark yet");
            Stepper.Step(1);
            Vector3 at = spoon.transform.position;
            SceneFinger.Down(KitchenKit.Pixel(at));
            Check.That(tool.dragging && spoon.transform.parent == null && cook.idleHeld, "taken from the hand");
            FloorKit.TakeLog();
            // Small: never more than 0.15 from the mark, never counted.
            for (int i = 1; i <= 20; ++i)
                SceneFinger.Move(KitchenKit.Pixel(at + new Vector3(0.05F * (i % 4), 0F, 0F)));
            Check.Equal(0F, tool.stirTime, "small stirring does not count");
            // Brisk: 0.3 back and forth counts every frame, a step each.
            int counted = 0;
            for (int i = 0; i < 100; ++i)
            {
                SceneFinger.Move(KitchenKit.Pixel(at + new Vector3(i % 2 == 0 ? 0.3F : 0F, 0F, 0F)));
                ++counted;
            }
            Check.Near(counted * Stepper.step, tool.stirTime, 1e-5, "a step per brisk frame");
            string log = FloorKit.TakeLog();
            Check.Equal(counted, FloorKit.Count(log, GameNamesKitchen.Logs.Stirring), "a line per counted frame");
            Check.Equal(counted, KitchenKit.Sounds(log, 20), "the stirring sound while none plays");
            SceneFinger.Up(KitchenKit.Pixel(at));
            Check.That(!tool.dragging, "released");
            SceneFinger.Down(KitchenKit.Pixel(spoon.transform.position));
            Vector3 centre = spoon.transform.position;
            for (int i = 0; i < 400 && spoon != null; ++i)
                SceneFinger.Move(KitchenKit.Pixel(at + new Vector3(i % 2 == 0 ? 0.3F : 0F, 0F, 0F)));
            Check.That(spoon == null, "done at five seconds and gone");
            Check.That(tool == null || tool.stirTime >= 5F, "five seconds of stirring");
            SceneFinger.Up(KitchenKit.Pixel(centre));
            FloorKit.Clear();
        }

        // RandomWithin (0, 0) is always 0: one decal, one look, whatever the draw.
        [Case]
        static void TheOnlyDecalAndLookAreAlwaysPicked()
        {
            KitchenKit.Clear();
            Check.Equal(0, LocalizedTextLabel.RandomWithin(0, 0), "the index of a single choice");
            var seen = new HashSet<int>();
            for (int round = 0; round < 20; ++round)
            {
                GameObject piece = PotFixture.Piece("Single" + round, 1, 1, 1);
                Stepper.Step(1);
                SpotDecal decal = piece.GetComponentInChildren<SpotDecal>();
                Check.That(!decal.renderer.enabled, "hidden until revealed");
                piece.GetComponent<PotPiece>().RevealDecal();
                Check.That(decal.renderer.enabled, "the first decal, round " + round);
                seen.Add(decal.sprite.CurrentAnimIndex);
                Object.Destroy(piece);
            }
            Check.Equal(1, seen.Count, "one look only");
            Check.That(seen.Contains(0), "the first look");
            // Three looks: every pick is one of them.
            GameObject many = PotFixture.Piece("Many", 1, 1, 3);
            Stepper.Step(1);
            SpotDecal looks = many.GetComponentInChildren<SpotDecal>();
            for (int round = 0; round < 30; ++round)
            {
                looks.ShowRandomLook();
                Check.That(looks.sprite.CurrentAnimIndex >= 0 && looks.sprite.CurrentAnimIndex < 3, "a look of the three");
            }
            FloorKit.Clear();
        }

        [Case]
        static void TheSharedEffects()
        {
            KitchenKit.Clear();
            var fixture = new PotFixture();
            Stepper.Step(1);
            FloorKit.TakeLog();
            Check.That(!fixture.splash.renderer.enabled, "the splash hidden at start");
            fixture.splash.Show();
            Check.That(fixture.splash.renderer.enabled, "shown");
            var sprite = fixture.splash.GetComponent<CompositeSpriteControl>();
            Check.Equal(0, sprite.CurrentAnimIndex, "its first animation");
            fixture.splash.ShowFinal();
            Check.Equal(2, sprite.CurrentAnimIndex, "its final animation");
            Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 21), "one splash sound");

            var stream = fixture.stream.GetComponent<ParticleSwitch>();
            stream.SwitchOn();
            Check.That(ParticleHost.Emits(fixture.stream), "on");
            stream.SwitchOff();
            Check.That(!ParticleHost.Emits(fixture.stream), "off");

            var burst = fixture.sparkle.GetComponent<SparkleBurst>();
            Check.NotNull(burst.sound, "the sound player found at start");
            burst.sound = null;
            burst.Burst();
            burst.Burst();
            Check.NotNull(burst.sound, "found again when missing");
            Check.Equal(2 * SparkleBurst.BurstParticles, ParticleHost.Count(fixture.sparkle), "25 a burst");
            Check.That(!ParticleHost.Emits(fixture.sparkle), "bursts only");
            Check.Equal(2, KitchenKit.Sounds(FloorKit.TakeLog(), 44), "a sound a burst");
            FloorKit.Clear();
        }
    }
}
