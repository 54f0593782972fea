using System.Collections.Generic;
using System.IO;
using HalvoCases.Floor;
using HalvoEngine;

namespace HalvoCases.Placement
{
    // The placement game's course: the crumbs rubbed away, the cake onto the plate, the items offered one by
    // one, the celebration and the way back to the floor; the page-2 variant; a scene without items.
    public static class PlacementFlow
    {
        static void SavePage(int page)
        {
            GameSaveFile.Create().SaveDocument(GameSaveFile.BuildDocument(new List<GameSaveFile.SavedCustomer>(), page, new List<int>()));
        }

        // The cloth drawn to and fro through the crumbs until none is left, at most the limit of strokes.
        static void RubAway(PlacementScene scene, int strokes)
        {
            Vector2 at = SceneFinger.PixelOf(scene.tool.transform.position);
            SceneFinger.Down(at);
            // The cloth goes once the last crumb is gone; the finger then moves on over nothing.
            for (int s = 0; s < strokes && GameObject.Find(GameNamesPlacement.Objects.Cleared) != null; ++s)
            {
                for (int i = 0; i <= 20; ++i)
                {
                    at = SceneFinger.PixelOf(new Vector3(-2.5F + 0.25F * (s % 2 == 0 ? i : 20 - i), 0.6F - 0.3F * (s % 5), 0F));
                    SceneFinger.Move(at);
                }
            }
            SceneFinger.Up(at);
        }

        static void Place(PlacementScene scene, SlotItem item)
        {
            int index = scene.items.IndexOf(item);
            PlacementKit.Drag(item.gameObject, new Vector3(0F, 0.5F, 0F), scene.slots[index].transform.position);
        }

        // The whole course. The step lines come in order; the crumbs stay until the cloth's body knocks them
        // out of their area, and the last one gone makes the holder tell the cloth's character, which
        // reacts; then the cloth goes, the helper plays its first clip and the celebration bursts (sound 15).
        // The cake on the plate plays the helper's second clip and shows the slots. Each offered item's cook
        // reacts; an item placed before its turn is counted at once. After the last, the celebration emits
        // and 3 s later the loader is asked for the floor; nothing is saved.
        [Case]
        static void TheGameRunsFromTheClothToTheFloor()
        {
            PlacementKit.Clear();
            PlacementScene scene = PlacementKit.Make(new[] { new Vector3(-1F, 0.5F, 0F), new Vector3(0.5F, 0F, 0F), new Vector3(1.2F, -0.6F, 0F) },
                                                     PlacementKit.ItemNames);
            PlacementStepController controller = scene.controller;
            Check.Equal(6, controller.items.Length, "every item found");
            Check.Equal(0, controller.itemsSkipped, "none skipped");
            Check.That(controller.clearingTool == scene.tool && controller.target == scene.target && controller.slotGroup == scene.slotGroup &&
                       controller.helperAnimator == scene.helper, "its parts found");
            Stepper.Step(30);
            Check.Equal((int)PlacementGameStep.WaitingForTool, (int)controller.step, "waiting for the cloth");
            Check.Equal(3, scene.crumbs.transform.childCount, "never hit, no crumb leaves");

            // The last item in its order placed early: counted when its turn comes.
            SlotItem early = controller.items[controller.items.Length - 1];
            Place(scene, early);
            Check.That(early.placed, "placed before its turn");
            Check.That(!scene.target.filled && (int)controller.step == 0, "the sequence waits still");

            FloorKit.TakeLog();
            RubAway(scene, 40);
            Stepper.Step(20);
            string log = FloorKit.TakeLog();
            Check.Equal(0, scene.crumbs.transform.childCount, "every crumb knocked out of its area");
            Check.Equal(1, PlacementKit.Steps(log, PlacementGameStep.Clearing), "clearing, once");
            Check.Equal(1, PlacementKit.Steps(log, PlacementGameStep.PlacingPiece), "then placing the piece");
            Check.That(log.IndexOf(GameNamesFalling.Logs.ContactNormalX) >= 0, "the crumbs were hit");
            Check.That(scene.tool == null, "the cloth is gone");
            Check.That(scene.toolCharacter.GetComponent<EmptyParentNotifier>() == null && scene.crumbs.GetComponent<EmptyParentNotifier>().sent,
                       "the holder told");
            Check.That(!scene.toolCharacter.idleHeld, "the cloth's character reacted and idles again");
            Check.That(scene.helper.animation.IsPlaying(GameNamesFoundations.Clips.FirstClip), "the helper's first clip");
            Check.That(FloorExtrasHost.OneShotClips(scene.sound.audio).Contains("Sound15"), "the burst's sound");

            Stepper.Step(5);
            Check.Equal((int)PlacementGameStep.PlacingPiece, (int)controller.step, "waiting for the cake");
            Check.That(scene.slots[0].GetComponent<FixtureControl>().IsHidden(), "the slots hidden yet");
            PlacementKit.Drag(scene.piece.gameObject, new Vector3(1F, 0F, 0F), scene.target.transform.position);
            Stepper.Step(2);
            log = FloorKit.TakeLog();
            Check.That(scene.target.filled, "the plate filled");
            Check.That(scene.helper.animation.IsPlaying(GameNamesFoundations.Clips.SecondClip), "the helper's second clip");
            foreach (ItemSlot slot in scene.slots)
                Check.That(!slot.GetComponent<FixtureControl>().IsHidden(), slot.name + " shown");
            Check.Equal(1, PlacementKit.Steps(log, PlacementGameStep.OfferingItem), "the first offer");
            Check.Equal(0, controller.itemIndex, "the first item offered");

            // Each offer waited for in turn; the early item is counted without a wait.
            for (int i = 0; i < controller.items.Length; ++i)
            {
                SlotItem offered = controller.items[i];
                if (offered == early)
                    continue;
                Check.That(PlacementKit.StepUntil(() => controller.itemIndex == i && controller.step == PlacementGameStep.WaitingForItem, 10),
                           "waiting for " + offered.name);
                // A cook held long enough plays its idle clip at once after the reaction, so either plays.
                CharacterAnimator cook = offered.transform.parent.GetComponent<CharacterAnimator>();
                Check.That(cook != null && !cook.idleHeld &&
                               (cook.animation.IsPlaying(GameNamesFoundations.Clips.CharacterFirstReaction) ||
                                cook.animation.IsPlaying(GameNamesFoundations.Clips.CharacterIdle)),
                           offered.name + ": its cook reacts");
                Stepper.Step(10);
                Check.Equal(i, controller.itemIndex, offered.name + ": not placed, not counted");
                Place(scene, offered);
            }
            Check.That(PlacementKit.StepUntil(() => controller.step == PlacementGameStep.Finished, 10), "finished");
            log = FloorKit.TakeLog();
            Check.Equal(6, controller.itemIndex, "every item counted, the early one at once");
            Check.Equal(1, PlacementKit.Steps(log, PlacementGameStep.Celebrating), "celebrating once");
            Check.Equal(1, PlacementKit.Steps(log, PlacementGameStep.Finished), "finished once");
            Check.Equal(6, PlacementKit.Steps(log, PlacementGameStep.Counting), "a count per item");
            Check.That(ParticleHost.Emits(scene.celebrationEmitter), "the celebration emits");
            ExtrasKit.StepFor(2.8F);
            Check.Null(SceneLoader.NextScene, "not yet at 2.8 s");
            ExtrasKit.StepFor(0.3F);
            Check.Equal(GameNames.Scenes.Floor, SceneLoader.NextScene, "the floor is next");
            Check.That(FloorKit.TakeLog().Contains(GameNames.Scenes.Loader), "the loader scene is asked for");
            Check.Equal((int)PlacementGameStep.Finished, (int)controller.step, "finished for good");
            Check.That(!File.Exists(FloorKit.SavePath), "nothing saved");
            PlacementKit.Clear();
        }

        // From floor page 2 six items offer four: the controller celebrates after the fourth. The items show
        // their other look, the marked slots stay hidden while the others show frame 0, and the second
        // special item sounds 62. Without a save (page 0) or from page 1, all six are offered.
        [Case]
        static void FromPageTwoFourOfSixItemsAreOfferedAndMarkedSlotsStayHidden()
        {
            foreach (int page in new[] { 2, 1, 0 })
            {
                PlacementKit.Clear();
                if (page > 0)
                    SavePage(page);
                PlacementScene scene = PlacementKit.Make(PlacementKit.ItemNames);
                PlacementStepController controller = scene.controller;
                bool two = page == 2;
                Check.Equal(two ? 2 : 0, controller.itemsSkipped, page + ": skipped");
                Check.Equal(two, scene.slotGroup.pageTwo, page + ": the group's page 2");
                foreach (SlotItem item in scene.items)
                    Check.Equal(two ? 0 : -1, PlacementKit.FrameOf(item), page + ": " + item.name + "'s look");
                // Straight to the plate: the crumbs none, the cloth taken.
                Object.Destroy(scene.crumbs);
                SceneFinger.Down(SceneFinger.PixelOf(scene.tool.transform.position));
                SceneFinger.Up(SceneFinger.PixelOf(scene.tool.transform.position));
                Stepper.Step(2);
                scene.target.filled = true;
                Stepper.Step(2);
                foreach (ItemSlot slot in scene.slots)
                {
                    bool marked = slot.name.Contains(GameNamesPlacement.PageTwoMarker);
                    Check.Equal(two && marked, slot.GetComponent<FixtureControl>().IsHidden(), page + ": " + slot.name + " hidden");
                    Check.Equal(two && !marked ? 0 : -1, PlacementKit.FrameOf(slot), page + ": " + slot.name + "'s frame");
                }
                // The second special item placed out of turn (it may be one page 2 leaves out): its own sound.
                SlotItem candle = scene.items[System.Array.IndexOf(PlacementKit.ItemNames, GameNamesPlacement.SecondSpecialItem)];
                Place(scene, candle);
                Check.That(candle.placed, page + ": the second special item placed");
                Check.Equal(two ? "Sound62" : "Sound61", scene.sound.audio.clip.name, page + ": the second special item's sound");
                int placed = 1;
                while (controller.step != PlacementGameStep.Finished && placed < 10)
                {
                    if (controller.step == PlacementGameStep.WaitingForItem && !controller.items[controller.itemIndex].placed)
                    {
                        Place(scene, controller.items[controller.itemIndex]);
                        ++placed;
                    }
                    Stepper.Step(1);
                }
                Check.Equal(two ? 4 : 6, controller.itemIndex, page + ": counted");
                int offered = two ? 4 : 6;
                bool candleOffered = System.Array.IndexOf(controller.items, candle) < offered;
                Check.Equal(offered + (candleOffered ? 0 : 1), placed, page + ": placed, the offered ones and the early one");
                for (int i = offered; i < controller.items.Length; ++i)
                    Check.That(controller.items[i] == candle || !controller.items[i].placed, page + ": " + controller.items[i].name + " never offered");
                Check.Equal((int)PlacementGameStep.Finished, (int)controller.step, page + ": finished");
            }
            PlacementKit.Clear();
        }

        // A scene without items would index an empty list while waiting for the first; it celebrates once
        // the cake is on the plate instead.
        [Case]
        static void ASceneWithoutItemsCelebratesAfterThePlate()
        {
            PlacementKit.Clear();
            PlacementScene scene = PlacementKit.Make();
            Object.Destroy(scene.crumbs);
            SceneFinger.Down(SceneFinger.PixelOf(scene.tool.transform.position));
            SceneFinger.Up(SceneFinger.PixelOf(scene.tool.transform.position));
            Stepper.Step(2);
            scene.target.filled = true;
            FloorKit.TakeLog();
            Stepper.Step(6);
            string log = FloorKit.TakeLog();
            Check.Equal((int)PlacementGameStep.Finished, (int)scene.controller.step, "finished");
            Check.Equal(0, FloorKit.Count(log, "Exception"), "no exception");
            Check.Equal(1, PlacementKit.Steps(log, PlacementGameStep.Celebrating), "celebrated once");
            PlacementKit.Clear();
        }

        // A controller alone says which parts its scene lacks and waits at its first step, without failing
        // in any frame.
        [Case]
        static void AControllerWithoutItsSceneNamesWhatIsMissing()
        {
            PlacementKit.Clear();
            FloorKit.MakeCamera();
            PlacementStepController controller = FloorKit.Make("Bare").AddComponent<PlacementStepController>();
            Stepper.Step(30);
            string log = FloorKit.TakeLog();
            foreach (string part in new[] { "ClearingTool", "TwoClipAnimator", "PieceTarget", "SlotGroup", "ParticleSoundEmitter" })
                Check.Equal(1, FloorKit.Count(log, GameNamesPlacement.Logs.NoPart + part), part + " missing, said once");
            Check.Equal(0, FloorKit.Count(log, "Exception"), "no exception");
            Check.Equal((int)PlacementGameStep.WaitingForTool, (int)controller.step, "waiting at the first step");
            Check.Equal(0, controller.items.Length, "no items");
            PlacementKit.Clear();
        }
    }
}
