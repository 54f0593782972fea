using HalvoCases.Floor;
using HalvoEngine;

namespace HalvoCases.Placement
{
    // The placement game's parts on their own: the cloth rubbed, the cake onto the plate, the items into
    // their slots.
    public static class PlacementParts
    {
        // Taken from its character (which holds its idle), the cloth counts a rubbing frame only when the
        // pointer moved: more than 20 of them give the next look, twice, and then no more. A still frame
        // neither counts nor starts the rubbing sound; the release stops it.
        [Case]
        static void TheClothChangesItsLookOnThe21stRubbingFrame()
        {
            PlacementKit.Clear();
            // A crumb away from the strokes keeps the clearing going.
            PlacementScene scene = PlacementKit.Make(new[] { new Vector3(1.5F, 1.5F, 0F) });
            ClearingTool tool = scene.tool;
            Check.Equal(20, tool.movesPerStage, "20 moves a stage");
            Vector3 start = tool.transform.position;
            SceneFinger.Down(SceneFinger.PixelOf(start));
            Check.That(tool.dragging && tool.detached, "taken");
            Check.That(tool.transform.parent == scene.toolCharacter.transform.parent, "now beside its character");
            Check.That(scene.toolCharacter.idleHeld, "the character holds its idle");
            // The press frame's pointer counts as the first move away from (0, 0, 0).
            Check.Equal(1, tool.moveCount, "the press frame counted");
            SceneFinger.Move(SceneFinger.PixelOf(start));
            // Counted from here on.
            tool.moveCount = 0;
            Check.That(scene.sound.IsPlaying() && scene.sound.audio.clip.name == "Sound59", "sound 59 rubbing");
            scene.sound.Stop();
            SceneFinger.Hold(SceneFinger.PixelOf(start));
            Check.Equal(0, tool.moveCount, "a still frame does not count");
            Check.That(!scene.sound.IsPlaying(), "nor sound");
            for (int i = 1; i <= 20; ++i)
                SceneFinger.Move(SceneFinger.PixelOf(start + new Vector3(0.05F * i, 0F, 0F)));
            Check.Equal(0, tool.stage, "20 frames: the first look still");
            Check.Equal(20, tool.moveCount, "20 counted");
            SceneFinger.Move(SceneFinger.PixelOf(start + new Vector3(0F, 1F, 0F)));
            Check.Equal(1, tool.stage, "the 21st: the next look");
            Check.Equal(0, PlacementKit.FrameOf(tool), "frame 0 of its animation");
            Check.Equal(0, tool.moveCount, "counting again");
            Check.Near(start.x, tool.transform.position.x, 0.02, "following the pointer in x");
            Check.Near(start.y + 1F, tool.transform.position.y, 0.02, "and y");
            Check.Near(start.z, tool.transform.position.z, 0.0001, "in its own plane");
            for (int i = 1; i <= 21; ++i)
                SceneFinger.Move(SceneFinger.PixelOf(start + new Vector3(0.05F * i, 1F, 0F)));
            Check.Equal(2, tool.stage, "21 more: the last look");
            Check.Equal(1, PlacementKit.FrameOf(tool), "frame 1");
            for (int i = 1; i <= 42; ++i)
                SceneFinger.Move(SceneFinger.PixelOf(start + new Vector3(0.05F * i, 0F, 0F)));
            Check.Equal(2, tool.stage, "no look after the last");
            Check.Equal(1, PlacementKit.FrameOf(tool), "still frame 1");
            Check.That(scene.sound.IsPlaying(), "rubbing sounds");
            SceneFinger.Up(SceneFinger.PixelOf(start));
            Stepper.Step(1);
            Check.That(!tool.dragging && !scene.sound.IsPlaying(), "the release stops the rubbing and its sound");
            PlacementKit.Clear();
        }

        // The cake goes onto the plate only released strictly inside the plate's collider in x and y (a
        // 2 x 1 box at (0, 2)): then it hides, stops taking presses, shows the plate its frame, sounds 60 and
        // is gone a second later. On an edge or outside it goes back to where it started.
        [Case]
        static void TheCakeIsTakenOnlyStrictlyInsideThePlate()
        {
            var cases = new[]
            {
                new { at = new Vector3(0F, 2F, 0F), taken = true, what = "the middle" },
                new { at = new Vector3(0.95F, 2.45F, 0F), taken = true, what = "just inside a corner" },
                new { at = new Vector3(1F, 2F, 0F), taken = false, what = "the right edge" },
                new { at = new Vector3(-1F, 2F, 0F), taken = false, what = "the left edge" },
                new { at = new Vector3(0F, 2.5F, 0F), taken = false, what = "the top edge" },
                new { at = new Vector3(0F, 1.5F, 0F), taken = false, what = "the bottom edge" },
                new { at = new Vector3(3F, 0F, 0F), taken = false, what = "far off" },
            };
            foreach (var c in cases)
            {
                PlacementKit.Clear();
                PlacementScene scene = PlacementKit.Make();
                TargetPiece piece = scene.piece;
                Vector3 start = piece.transform.localPosition;
                Check.That(piece.target == scene.target, c.what + ": the target found");
                SceneFinger.Down(SceneFinger.PixelOf(piece.transform.position));
                Check.That(piece.dragging, c.what + ": pressed");
                SceneFinger.Move(SceneFinger.PixelOf(new Vector3(1F, 0F, 0F)));
                SceneFinger.Move(SceneFinger.PixelOf(new Vector3(1F, 1F, 0F)));
                // The cake put exactly at the point after the last held frame; the release judges it there.
                piece.transform.position = new Vector3(c.at.x, c.at.y, piece.transform.position.z);
                SceneFinger.Up(SceneFinger.PixelOf(new Vector3(1F, 1F, 0F)));
                Check.That(!piece.dragging, c.what + ": let go");
                Check.Equal(c.taken, scene.target.filled, c.what + ": the plate filled");
                if (c.taken)
                {
                    Check.That(piece.GetComponent<FixtureControl>().IsHidden() && !piece.collider.enabled, c.what + ": hidden, no presses");
                    Check.Equal(2, PlacementKit.FrameOf(scene.target), c.what + ": the plate's frame");
                    Check.Equal("Sound60", scene.sound.audio.clip.name, c.what + ": sound 60");
                    ExtrasKit.StepFor(0.9F);
                    Check.That(piece != null, c.what + ": still there at 0.9 s");
                    ExtrasKit.StepFor(0.2F);
                    Check.That(piece == null, c.what + ": gone after 1 s");
                }
                else
                {
                    Check.That(piece.transform.localPosition == start, c.what + ": back at its start");
                    Check.That(!piece.GetComponent<FixtureControl>().IsHidden(), c.what + ": still shown");
                }
            }
            PlacementKit.Clear();
        }

        // A slot fits an item's point strictly within its renderer's bounds widened by 0.5 (the slot for the
        // third item is a 1 x 1 quad at (-0.75, -1)); the name must be the prefix and the item's; a claimed
        // slot takes nothing more.
        [Case]
        static void ASlotFitsOnlyItsOwnItemWithinHalfAUnitOnce()
        {
            PlacementKit.Clear();
            PlacementScene scene = PlacementKit.Make(PlacementKit.ItemNames);
            SlotGroup group = scene.slotGroup;
            Check.Equal(6, group.slots.Length, "every slot taken at wake-up");
            Check.That(!group.pageTwo, "no stored page 2");
            var cases = new[]
            {
                new { name = "Berry", at = new Vector3(-0.75F, -1F, 0F), slot = 2, what = "the middle" },
                new { name = "Berry", at = new Vector3(-0.75F + 0.99F, -1F, 0F), slot = 2, what = "0.49 right" },
                new { name = "Berry", at = new Vector3(-0.75F + 1F, -1F, 0F), slot = -1, what = "0.5 right" },
                new { name = "Berry", at = new Vector3(-0.75F - 0.99F, -1F, 0F), slot = 2, what = "0.49 left" },
                new { name = "Berry", at = new Vector3(-0.75F - 1F, -1F, 0F), slot = -1, what = "0.5 left" },
                new { name = "Berry", at = new Vector3(-0.75F, -1F + 0.99F, 0F), slot = 2, what = "0.49 above" },
                new { name = "Berry", at = new Vector3(-0.75F, -1F + 1F, 0F), slot = -1, what = "0.5 above" },
                new { name = "Berry", at = new Vector3(-0.75F, -1F - 0.99F, 5F), slot = 2, what = "0.49 below, any z" },
                new { name = "Berry", at = new Vector3(-0.75F, -1F - 1.2F, 0F), slot = -1, what = "0.7 below" },
                new { name = "Leaf", at = new Vector3(-0.75F, -1F, 0F), slot = -1, what = "another item's name" },
                new { name = "Ber", at = new Vector3(-0.75F, -1F, 0F), slot = -1, what = "part of the name" },
            };
            foreach (var c in cases)
                Check.Equal(c.slot, group.FindSlotFor(c.name, c.at), c.what);
            Vector3 claimed = group.ClaimSlot(2);
            Check.That(claimed == scene.slots[2].transform.position && scene.slots[2].IsOccupied(), "claimed: its position");
            Check.Equal(-1, group.FindSlotFor("Berry", new Vector3(-0.75F, -1F, 0F)), "an occupied slot takes no second item");
            Check.That(!group.SlotFits(2, new Vector3(-0.75F, -1F, 0F)), "nor fits");
            PlacementKit.Clear();
        }

        // An item taken from its cook and let go over its own slot settles 1.0 in front of the slot,
        // unturned, with a copy 2.0 in front, and sounds: 53 for the first special item, 61 for the second
        // (not from page 2) and the others. Let go elsewhere, or over a slot already taken, it stays where it
        // was let go; placed, it no longer follows the pointer.
        [Case]
        static void AnItemLetGoOverItsSlotSettlesThereWithACopy()
        {
            PlacementKit.Clear();
            PlacementScene scene = PlacementKit.Make(PlacementKit.ItemNames);
            var sounds = new[] { "Sound53", "Sound61", "Sound61" };
            for (int i = 0; i < 3; ++i)
            {
                SlotItem item = scene.items[i];
                Vector3 slot = scene.slots[i].transform.position;
                Check.That(item.slotGroup == scene.slotGroup, item.name + ": the group found");
                PlacementKit.Drag(item.gameObject, new Vector3(0F, 0F, 0F), slot + new Vector3(0.3F, 0.3F, 0F));
                Check.That(item.detached && item.transform.parent == scene.cooks[0].transform.parent, item.name + ": taken from its cook");
                Check.That(item.placed && item.IsPlaced() && scene.slots[i].occupied, item.name + ": placed");
                Check.That(item.transform.position == new Vector3(slot.x, slot.y, slot.z - 1F), item.name + ": in front of its slot");
                Check.That(Quaternion.Angle(item.transform.localRotation, Quaternion.identity) < 0.01F, item.name + ": unturned");
                Check.Equal(sounds[i], scene.sound.audio.clip.name, item.name + ": its sound");
            }
            int copies = 0;
            foreach (Object each in Object.FindObjectsOfType(typeof(Transform)))
            {
                var copy = (Transform)each;
                if (copy.name != PlacementKit.CopyName + "(Clone)")
                    continue;
                ++copies;
                Vector3 at = copy.position;
                Check.That(System.Math.Abs(at.z - (1F - 2F)) < 0.0001F && at.y == -1F, "a copy 2.0 in front of a slot");
            }
            Check.Equal(3, copies, "a copy per placed item");
            // Placed, the item stays put under the pointer.
            SlotItem first = scene.items[0];
            Vector3 settled = first.transform.position;
            PlacementKit.Drag(first.gameObject, new Vector3(2F, 2F, 0F), new Vector3(2F, 2.5F, 0F));
            Check.That(first.transform.position == settled, "a placed item does not move");

            // Another item let go away from its slot stays there.
            SlotItem leaf = scene.items[3];
            Vector3 away = new Vector3(1F, 1.5F, 0F);
            PlacementKit.Drag(leaf.gameObject, new Vector3(0.5F, 1F, 0F), away);
            Check.That(!leaf.placed && !leaf.dragging, "let go away: not placed");
            Check.Near(away.x, leaf.transform.position.x, 0.02, "stays where let go, x");
            Check.Near(away.y, leaf.transform.position.y, 0.02, "and y");
            PlacementKit.Clear();
        }

        // Two items of one name: the first takes the slot; the second, let go on it, stays where it is.
        [Case]
        static void AnOccupiedSlotTakesNoSecondItem()
        {
            PlacementKit.Clear();
            PlacementScene scene = PlacementKit.Make("Berry", "Leaf");
            SlotItem second = scene.items[1];
            second.name = "Berry";
            Vector3 slot = scene.slots[0].transform.position;
            PlacementKit.Drag(scene.items[0].gameObject, slot);
            Check.That(scene.items[0].placed, "the first placed");
            Vector3 beside = slot + new Vector3(0.6F, 0.2F, 0F);
            PlacementKit.Drag(second.gameObject, beside);
            Check.That(!second.placed, "the second not placed");
            Check.Near(beside.x, second.transform.position.x, 0.02, "stays where let go");
            Check.Equal(1, CopiesOf(PlacementKit.CopyName + "(Clone)"), "one copy");
            PlacementKit.Clear();
        }

        static int CopiesOf(string name)
        {
            int count = 0;
            foreach (Object each in Object.FindObjectsOfType(typeof(Transform)))
                if (((Transform)each).name == name)
                    ++count;
            return count;
        }
    }
}
