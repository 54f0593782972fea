using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // The random drop zone: four items per page scattered in its area, tapped away one by one, back 20 s
    // after a page's last one, the counts kept per page across floors.
    public static class FloorDropZone
    {
        static GameObject itemPrefab;

        // A zone at z 0.5 whose area is a 4 x 2 box at (x, -2); the item is a pressable box kept off screen.
        static RandomDropZone MakeZone(string name, int page, int style, float x)
        {
            if (itemPrefab == null)
            {
                itemPrefab = ExtrasKit.Target("Item", null, new Vector3(100F, 100F, 0F), 0.3F);
                itemPrefab.AddComponent<RandomDropItem>();
            }
            GameObject holder = FloorKit.Make(name);
            holder.SetActive(false);
            holder.transform.position = new Vector3(x, 0F, 0.5F);
            holder.AddComponent<AudioSource>();
            GameObject area = ExtrasKit.Child(holder, GameNamesFloorExtras.Children.ZoneArea, new Vector3(x, -2F, 0.5F));
            area.AddComponent<BoxCollider>().size = new Vector3(4F, 2F, 0.2F);
            // Out of the rays' way: the items lie over it.
            area.layer = 2;
            ExtrasKit.Sprite(ExtrasKit.Child(holder, GameNamesFloorExtras.Children.ZoneCharacter, new Vector3(x, 2F, 0.5F)),
                             ExtrasKit.Frames("StyleA", 2, 0F), ExtrasKit.Frames("StyleB", 2, 0F));
            var zone = holder.AddComponent<RandomDropZone>();
            zone.itemPrefab = itemPrefab;
            zone.page = page;
            zone.style = style;
            zone.tapSoundA = SceneClips.Clip("tapA", 60F);
            zone.tapSoundB = SceneClips.Clip("tapB", 60F);
            zone.fourthTapSoundA = SceneClips.Clip("fourthA", 60F);
            zone.fourthTapSoundB = SceneClips.Clip("fourthB", 60F);
            holder.SetActive(true);
            return zone;
        }

        static void Clear()
        {
            foreach (Object item in Object.FindObjectsOfType(typeof(RandomDropItem)))
                Object.DestroyImmediate(((RandomDropItem)item).gameObject);
            FloorKit.Clear();
            itemPrefab = null;
            // The zones stay on pads, as the game's device is one.
            FloorExtrasHost.UseDevice("iPad2,1");
        }

        // Frames until the game time reaches the moment, then two more (the refill, then the spawn).
        static void StepPast(float moment)
        {
            while (Time.time < moment)
                Stepper.Step(1);
            Stepper.Step(2);
        }

        // Leaves the floor (every object gone, the counts kept) and comes back with the zone again.
        static RandomDropZone Revisit(RandomDropZone zone)
        {
            int page = zone.page, style = zone.style;
            float x = zone.transform.position.x;
            Object.Destroy(zone.gameObject);
            foreach (GameObject item in zone.items)
                Object.Destroy(item);
            Stepper.Step(1);
            RandomDropZone back = MakeZone("Zone", page, style, x);
            Stepper.Step(2);
            return back;
        }

        static FixtureControl Character(RandomDropZone zone)
        {
            return zone.transform.FindChild(GameNamesFloorExtras.Children.ZoneCharacter).GetComponent<FixtureControl>();
        }

        [Case]
        static void FourItemsScatterInTheArea()
        {
            Clear();
            FloorKit.MakeCamera();
            RandomDropZone zone = MakeZone("Zone", 2, 1, 0F);
            Stepper.Step(2);
            Check.Equal(4, zone.items.Count, "four items");
            Check.Equal(3, RandomDropZone.itemCounts.Count, "an entry per page up to its own");
            Check.Equal(4, RandomDropZone.itemCounts[2], "four on its page");
            Bounds area = zone.area.bounds;
            foreach (GameObject item in zone.items)
            {
                Vector3 at = item.transform.position;
                Check.That(at.x >= area.min.x && at.x <= area.max.x && at.y >= area.min.y && at.y <= area.max.y,
                           "inside the area: " + at);
                Check.Equal(0.5F, at.z, "at the zone's z");
                Check.That(item.GetComponent<RandomDropItem>().zone == zone, "its zone");
            }
            FixtureControl character = Character(zone);
            Check.That(character.CurrentAnimation == character.animations[1] && character.CurrentAnimation.CurrentFrame == 0,
                       "the character on its style's animation, frame 0");
            Clear();
        }

        // Taps on the items: the character reacts for a second; three ordinary tap sounds, then the
        // fourth-tap one, across items and refills; the page comes back after 20 s, no sooner.
        [Case]
        static void CollectingEmptiesThePageUntilItsRefill()
        {
            var rows = new[] { new { style = 0, tap = "tapA", fourth = "fourthA" }, new { style = 1, tap = "tapB", fourth = "fourthB" } };
            foreach (var row in rows)
            {
                Clear();
                FloorKit.MakeCamera();
                RandomDropZone zone = MakeZone("Zone", 2, row.style, 0F);
                Stepper.Step(2);
                FixtureControl character = Character(zone);
                var sounds = new List<string>();
                for (int i = 1; i <= 4; ++i)
                {
                    GameObject item = zone.items[0];
                    ExtrasKit.Tap(item);
                    Stepper.Step(1);
                    Check.That(item == null, "style " + row.style + ": item " + i + " gone");
                    Check.Equal(4 - i, zone.items.Count, "style " + row.style + ": items left after " + i);
                    Check.Equal(4 - i, RandomDropZone.itemCounts[2], "style " + row.style + ": the page's count after " + i);
                    Check.Equal(1, character.CurrentAnimation.CurrentFrame, "style " + row.style + ": the character reacts");
                    Check.That(character.CurrentAnimation == character.animations[row.style], "style " + row.style + ": its animation");
                    ExtrasKit.StepFor(1.05F);
                    Check.Equal(0, character.CurrentAnimation.CurrentFrame, "style " + row.style + ": and is back after a second");
                }
                string played = FloorExtrasHost.OneShotClips(zone.audio);
                string expected = row.tap + "," + row.tap + "," + row.tap + "," + row.fourth;
                Check.Equal(expected, played, "style " + row.style + ": the sounds");
                float due = RandomDropZone.refillTimes[2];
                Check.That(due < Time.time + 20F && due > Time.time + 18F, "style " + row.style + ": due 20 s after the last tap");

                // Away and back within the 20 s: nothing; after them: four new items.
                ExtrasKit.StepFor(10F);
                zone = Revisit(zone);
                Check.Equal(0, zone.items.Count, "style " + row.style + ": back sooner: none");
                while (Time.time < due - 0.1F)
                    Stepper.Step(1);
                Check.Equal(0, zone.items.Count, "style " + row.style + ": none before the 20 s");
                StepPast(due);
                Check.Equal(4, zone.items.Count, "style " + row.style + ": four again after 20 s");
                // The sound series goes on across the refill: this zone is new, so it counts from nothing.
                for (int i = 0; i < 4; ++i)
                    zone.CollectItem(zone.items[0].GetComponent<RandomDropItem>());
                Check.Equal(expected, FloorExtrasHost.OneShotClips(zone.audio), "style " + row.style + ": the series again");
            }
            Clear();
        }

        // Two pages emptied at different times each refill on their own time. With one shared time the
        // zone that saw it first refilled its own page, though the other page had emptied.
        [Case]
        static void EachPageRefillsOnItsOwnTime()
        {
            Clear();
            FloorKit.MakeCamera();
            RandomDropZone first = MakeZone("First", 1, 0, -2.5F);
            RandomDropZone second = MakeZone("Second", 2, 0, 2.5F);
            Stepper.Step(2);
            while (first.items.Count > 0)
                first.CollectItem(first.items[0].GetComponent<RandomDropItem>());
            float firstEmptied = Time.time;
            Stepper.Step(1);
            ExtrasKit.StepFor(5F);
            while (second.items.Count > 0)
                second.CollectItem(second.items[0].GetComponent<RandomDropItem>());
            float secondEmptied = Time.time;
            StepPast(firstEmptied + 20F);
            Check.Equal(4, first.items.Count, "the first page back on its time");
            Check.Equal(0, second.items.Count, "the second page still empty");
            while (Time.time < secondEmptied + 19.9F)
                Stepper.Step(1);
            Check.Equal(0, second.items.Count, "the second page not sooner");
            StepPast(secondEmptied + 20F);
            Check.Equal(4, second.items.Count, "the second page back on its own time");
            Clear();
        }

        // Off a pad the zone takes itself away before it scatters anything.
        [Case]
        static void OffAPadTheZoneGoes()
        {
            var rows = new[] { new { model = "iPad2,1", stays = true }, new { model = "iPhone4,1", stays = false },
                               new { model = "", stays = false } };
            foreach (var row in rows)
            {
                Clear();
                FloorKit.MakeCamera();
                FloorExtrasHost.UseDevice(row.model);
                RandomDropZone zone = MakeZone("Zone", 2, 0, 0F);
                Stepper.Step(2);
                string name = row.model == "" ? "the default device" : row.model;
                Check.Equal(row.stays, zone != null, name + ": the zone stays");
                Check.Equal(row.stays ? 4 : 0, Object.FindObjectsOfType(typeof(RandomDropItem)).Length - 1, name + ": items scattered");
            }
            FloorExtrasHost.UseDevice("");
            Clear();
            FloorExtrasHost.UseDevice("");
        }

        // Two zones of one page share its count: each keeps that many items of its own.
        [Case]
        static void ZonesOfOnePageShareItsCount()
        {
            Clear();
            FloorKit.MakeCamera();
            RandomDropZone first = MakeZone("First", 1, 0, -2.5F);
            RandomDropZone second = MakeZone("Second", 1, 0, 2.5F);
            Stepper.Step(2);
            Check.That(first.items.Count == 4 && second.items.Count == 4, "four each");
            first.CollectItem(first.items[0].GetComponent<RandomDropItem>());
            Stepper.Step(1);
            Check.Equal(3, RandomDropZone.itemCounts[1], "one count for the page");
            Check.Equal(3, first.items.Count, "the collecting zone has three");
            Check.Equal(4, second.items.Count, "the other keeps its four");
            Clear();
        }
    }
}
