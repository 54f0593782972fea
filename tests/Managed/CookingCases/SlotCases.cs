using HalvoEngine;

namespace HalvoCases.Cooking
{
    // The slot filling sequence: the gate that floats away, the slots in index order, the one-time release
    // test, the final turn.
    public static class SlotCases
    {
        // The gate fills on a press, floats a unit up over a second and removes itself; only then do the
        // slots show, strictly in index order whatever their child order, only the shown one pressable; a
        // fill reveals the picture, shows the filled look and plays sound 13.
        [Case]
        static void TheGateLeavesAndTheSlotsShowInIndexOrder()
        {
            CookingKit.Clear(221);
            var f = new SlotFixture(true, SlotFixture.ChildOrder);
            Check.Equal(SlotSequence.WaitingForGate, f.sequence.state, "waiting for the gate");
            Check.Equal(0, f.ShownCount(), "every slot hidden");
            Check.That(!f.gate.renderer.enabled, "the drop slot's picture hidden");
            f.gate.armed = false;
            foreach (FillSlot slot in f.byIndex)
                slot.armed = false;

            CookingKit.TakeLog();
            CookingKit.Down(CookingKit.PixelOf(SlotFixture.GateAt));
            Check.That(!f.gate.collider.enabled && f.gate.renderer.enabled, "the gate filled and revealed");
            Check.Equal(1, CookingKit.Requests(CookingKit.TakeLog(), "Sound13"), "the fill sound");
            Stepper.Step(1);
            Check.That(f.gate.transform.FindChild(GameNamesSlots.Children.DropHint) == null, "its hint gone");
            CookingKit.Up(CookingKit.PixelOf(SlotFixture.GateAt));
            CookingKit.RunFor(0.5F);
            Check.That(f.gate != null, "still floating half way");
            Check.Equal(0, f.ShownCount(), "no slot while the gate is there");
            CookingKit.RunFor(0.6F);
            Check.That(f.gate == null, "the lifted gate removed itself");
            Check.Equal(SlotSequence.WaitingForFill, f.sequence.state, "the first slot shown");

            for (int index = 0; index < 3; ++index)
            {
                FillSlot shown = f.byIndex[index];
                Check.That(SlotFixture.Shown(shown), "slot " + index + " shown");
                Check.Equal(1, f.ShownCount(), "only slot " + index + " shown");
                Check.Equal(0, shown.GetComponent<SpriteControl>().CurrentAnimation.index, "playing its animation 0");
                if (index + 1 < 3)
                {
                    // The next one is not pressable yet.
                    SlotFixture.Tap(SlotFixture.SlotAt(index + 1));
                    Check.That(!f.byIndex[index + 1].filled, "slot " + (index + 1) + " not filled while hidden");
                }
                CookingKit.TakeLog();
                CookingKit.Down(CookingKit.PixelOf(SlotFixture.SlotAt(index)));
                Check.Equal(1, CookingKit.Requests(CookingKit.TakeLog(), "Sound13"), "slot " + index + " sound");
                if (index == 2)
                {
                    // The last fill removes every slot in its own frame.
                    Check.That(shown == null, "the last slot filled and removed");
                    break;
                }
                Check.That(shown.filled, "slot " + index + " filled by its press");
                Check.That(!shown.collider.enabled && !shown.renderer.enabled, "slot " + index + " no longer pressable");
                Check.That(shown.filledLook.renderer.enabled && shown.reveal.renderer.enabled, "slot " + index + " filled look and picture");
                CookingKit.Up(CookingKit.PixelOf(SlotFixture.SlotAt(index)));
            }
            Check.Equal(SlotSequence.WaitingForFinal, f.sequence.state, "all filled");
            CookingKit.Clear(221);
        }

        // The release test of a slot works once: the first release of the button anywhere clears armed, filled
        // or not; a release fills only inside the slot's collider and within its reach of the target point
        // (1.5 for a sequence's slot, 0.9 for a drop slot).
        [Case]
        static void TheReleaseTestWorksOnce()
        {
            var releases = new[] {
                // first release (from the target), second release, filled after the first, after the second
                new { drop = false, first = new Vector3(0.3F, 0.3F, 0F), second = Vector3.zero, afterFirst = true, afterSecond = true, why = "a slot: a release on it" },
                new { drop = false, first = new Vector3(3F, 0F, 0F), second = Vector3.zero, afterFirst = false, afterSecond = false, why = "a slot: a release elsewhere disarms it" },
                new { drop = true, first = new Vector3(0.3F, 0.3F, 0F), second = Vector3.zero, afterFirst = true, afterSecond = true, why = "a drop slot: a release on it" },
                new { drop = true, first = new Vector3(0F, 2F, 0F), second = Vector3.zero, afterFirst = false, afterSecond = false, why = "a drop slot: a release elsewhere disarms it" },
            };
            foreach (var release in releases)
            {
                CookingKit.Clear(222);
                var f = new SlotFixture(release.drop, new[] { 0 });
                Vector3 target;
                System.Func<bool> filled;
                if (release.drop)
                {
                    DropSlot gate = f.gate;
                    target = SlotFixture.GateAt;
                    gate.targetPoint = target;
                    gate.armed = true;
                    filled = () => gate == null || !gate.collider.enabled;
                }
                else
                {
                    Stepper.Step(1);
                    FillSlot slot = f.byIndex[0];
                    target = slot.targetPoint;
                    filled = () => slot.filled;
                }
                Check.That(!filled(), release.why + ": empty at first");
                // Pressed off every collider and released where the case says.
                CookingKit.Down(CookingKit.PixelOf(new Vector3(-3F, -4.5F, 0F)));
                CookingKit.Up(CookingKit.PixelOf(target + release.first));
                Check.Equal(release.afterFirst, filled(), release.why + ": after the first release");
                CookingKit.Down(CookingKit.PixelOf(new Vector3(-3F, -4.5F, 0F)));
                CookingKit.Up(CookingKit.PixelOf(target + release.second));
                Check.Equal(release.afterSecond, filled(), release.why + ": after the second release");
            }

            // A hidden slot is no target: a release on the next one while the first is shown fills nothing.
            CookingKit.Clear(222);
            var two = new SlotFixture(false, new[] { 0, 1 });
            Stepper.Step(1);
            CookingKit.Down(CookingKit.PixelOf(new Vector3(-3F, -4.5F, 0F)));
            CookingKit.Up(CookingKit.PixelOf(SlotFixture.SlotAt(1)));
            Check.That(!two.byIndex[1].filled && !two.byIndex[1].armed, "the hidden slot stays empty and is disarmed");
            Check.That(!two.byIndex[0].filled && !two.byIndex[0].armed, "the shown one, released elsewhere, too");

            // Within the collider but beyond the reach: a slot whose target point lies off it.
            var reaches = new[] {
                new { drop = false, offset = 1.4F, fills = true },
                new { drop = false, offset = 1.6F, fills = false },
                new { drop = true, offset = 0.8F, fills = true },
                new { drop = true, offset = 1.0F, fills = false },
            };
            foreach (var reach in reaches)
            {
                CookingKit.Clear(223);
                var f = new SlotFixture(reach.drop, new[] { 0 });
                Stepper.Step(1);
                bool filled;
                CookingKit.Down(CookingKit.PixelOf(new Vector3(-3F, -4.5F, 0F)));
                if (reach.drop)
                {
                    f.gate.armed = true;
                    f.gate.targetPoint = SlotFixture.GateAt + new Vector3(reach.offset + 0.4F, 0F, 0F);
                    CookingKit.Up(CookingKit.PixelOf(SlotFixture.GateAt + new Vector3(0.4F, 0F, 0F)));
                    filled = !f.gate.collider.enabled;
                }
                else
                {
                    FillSlot slot = f.byIndex[0];
                    slot.targetPoint = slot.transform.position + new Vector3(reach.offset + 0.4F, 0F, 0F);
                    CookingKit.Up(CookingKit.PixelOf(slot.transform.position + new Vector3(0.4F, 0F, 0F)));
                    filled = slot.filled;
                }
                Check.Equal(reach.fills, filled, (reach.drop ? "a drop slot" : "a slot") + " released " + reach.offset + " from its target");
            }
            CookingKit.Clear(223);
        }

        // The last fill runs AllFilled in its own frame: the slots go, the final piece plays its animation 0;
        // its behaviours wake only when the 1.0 s quarter turn has ended; the sequence goes with the final piece.
        [Case]
        static void TheLastFillTurnsTheSequenceAndWakesTheFinalPiece()
        {
            CookingKit.Clear(224);
            var f = new SlotFixture(false, new[] { 1, 0 });
            Stepper.Step(1);
            CookingKit.Down(CookingKit.PixelOf(SlotFixture.SlotAt(0)));
            CookingKit.Up(CookingKit.PixelOf(SlotFixture.SlotAt(0)));
            Stepper.Step(1);
            Check.That(SlotFixture.Shown(f.byIndex[1]), "the second slot shown a frame after the first fill");
            CookingKit.Down(CookingKit.PixelOf(SlotFixture.SlotAt(1)));
            Check.Equal(SlotSequence.WaitingForFinal, f.sequence.state, "all filled in the frame of the last fill");
            Check.Equal(0, f.final.GetComponent<SpriteControl>().CurrentAnimation.index, "the final piece animates");
            Check.That(!f.rotator.enabled && !f.stacker.enabled && !f.sequence.completed, "its behaviours wait");
            CookingKit.Up(CookingKit.PixelOf(SlotFixture.SlotAt(1)));
            Check.That(f.byIndex[0] == null && f.byIndex[1] == null, "the slots removed");
            CookingKit.RunFor(0.9F);
            Check.That(!f.rotator.enabled && !f.stacker.enabled, "still waiting 0.9 s into the turn");
            CookingKit.RunFor(0.2F);
            Check.That(f.rotator.enabled && f.stacker.enabled && f.sequence.IsCompleted(), "awake after the turn");
            Check.Near(90.0, f.sequence.transform.eulerAngles.z, 0.5, "a quarter turn");
            Object.Destroy(f.final);
            Stepper.Step(2);
            Check.That(f.sequence == null, "the sequence goes with its final piece");
            CookingKit.Clear(224);
        }

        // A gap in the indices (left to us): the error is logged and the slots found so far end the sequence.
        [Case]
        static void AGapInTheIndicesEndsTheSlots()
        {
            CookingKit.Clear(225);
            var f = new SlotFixture(false, new[] { 0, 2 });
            Stepper.Step(1);
            CookingKit.TakeLog();
            CookingKit.Down(CookingKit.PixelOf(SlotFixture.SlotAt(0)));
            CookingKit.Up(CookingKit.PixelOf(SlotFixture.SlotAt(0)));
            Stepper.Step(1);
            string log = CookingKit.TakeLog();
            Check.Equal(1, CookingKit.Count(log, GameNamesSlots.Logs.NoSlot + "1"), "the missing index logged once");
            Check.Equal(SlotSequence.WaitingForFinal, f.sequence.state, "the sequence turns");
            CookingKit.RunFor(1.1F);
            Check.That(f.sequence.completed && f.rotator.enabled, "the final piece awake");
            CookingKit.Clear(225);
        }
    }
}
