using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.DeliverStir
{
    // The stirring tools: taken from the hand, snapped into the pot, turned by the held pointer; the growth
    // in both modes; the sequencer presenting both in turn.
    public static class DeliverStirTools
    {
        static Vector3 Pot(float dx, float dy)
        {
            return DeliverStirKit.PotAt + new Vector3(dx, dy, 0F);
        }

        [Case]
        static void APressedToolLeavesTheHandFollowsAndSnapsIntoThePot()
        {
            DeliverStirKit.Clear();
            new DeliverStirKit.Pot();
            SpinningStirTool tool = DeliverStirKit.Tool(GameNamesDeliverStir.Objects.FirstCharacter, GameNamesDeliverStir.Objects.FirstTool,
                                                        new Vector3(2.5F, 2.5F, 0F), 1, 1000);
            CharacterAnimator character = tool.transform.parent.GetComponent<CharacterAnimator>();
            character.enabled = true;
            Stepper.Step(1);
            FloorKit.TakeLog();
            Vector3 beside = new Vector3(-3F, 2F, 0F);
            DeliverStirKit.PressAndDrag(tool.transform.position, beside);
            Check.That(tool.detached && tool.transform.parent == null, "taken out of the hand to the character's parent");
            Check.That(character.idleHeld, "the character reacted and holds its idle");
            Check.Near(beside.x, tool.transform.position.x, 0.02, "follows the pointer, x");
            Check.Near(beside.y, tool.transform.position.y, 0.02, "follows the pointer, y");
            Check.Equal(DeliverStirKit.ToolZ, tool.transform.position.z, "its own z");
            Check.That(!tool.inPlace, "not in the pot");
            Check.Equal(1, DeliverStirKit.Sounds(FloorKit.TakeLog(), 1), "the character's reaction");

            // Over the pot's edge inside, though the tool's z is not the pot's: it snaps to the pot's x and y.
            SceneFinger.Move(KitchenKit.Pixel(Pot(0.95F, -0.9F)));
            Check.That(tool.inPlace, "in the pot");
            Check.Equal(DeliverStirKit.PotAt.x, tool.transform.position.x, "the pot's x");
            Check.Equal(DeliverStirKit.PotAt.y, tool.transform.position.y, "the pot's y");
            Check.Equal(DeliverStirKit.ToolZ, tool.transform.position.z, "its own z");
            SceneFinger.Move(KitchenKit.Pixel(beside));
            SceneFinger.Up(KitchenKit.Pixel(beside));
            Check.Equal(DeliverStirKit.PotAt.x, tool.transform.position.x, "stays in the pot");
            Check.Equal(1, DeliverStirKit.Sounds(FloorKit.TakeLog(), 55), "the placing sound once");
            FloorKit.Clear();
        }

        // Released just outside the pot it stays where it was let go; just inside it snaps.
        [Case]
        static void TheToolIsTestedOnEveryDragFrameAndOnRelease()
        {
            var table = new[] {
                new { to = Pot(1.05F, 0F), placed = false },
                new { to = Pot(0F, -1.05F), placed = false },
                new { to = Pot(0.95F, 0F), placed = true },
                new { to = Pot(0F, 0.95F), placed = true },
            };
            foreach (var row in table)
            {
                DeliverStirKit.Clear();
                new DeliverStirKit.Pot();
                SpinningStirTool tool = DeliverStirKit.Tool(GameNamesDeliverStir.Objects.FirstCharacter, GameNamesDeliverStir.Objects.FirstTool,
                                                            new Vector3(2.5F, 2.5F, 0F), 1, 1000);
                Stepper.Step(1);
                DeliverStirKit.PressAndDrag(tool.transform.position, row.to);
                SceneFinger.Up(KitchenKit.Pixel(row.to));
                string at = " at " + row.to;
                Check.Equal(row.placed, tool.inPlace, "placed" + at);
                // A placed tool stays dragging: it follows the pointer no more.
                Check.Equal(row.placed, tool.dragging, "dragging" + at);
                Vector3 expected = row.placed ? DeliverStirKit.PotAt : row.to;
                Check.Near(expected.x, tool.transform.position.x, 0.02, "x" + at);
                Check.Near(expected.y, tool.transform.position.y, 0.02, "y" + at);
                FloorKit.Clear();
            }
        }

        static SpinningStirTool Placed(int mode, int threshold)
        {
            SpinningStirTool tool = DeliverStirKit.Tool(GameNamesDeliverStir.Objects.FirstCharacter, GameNamesDeliverStir.Objects.FirstTool,
                                                        new Vector3(2.5F, 2.5F, 0F), mode, threshold);
            Stepper.Step(1);
            DeliverStirKit.PressAndDrag(tool.transform.position, DeliverStirKit.PotAt);
            return tool;
        }

        [Case]
        static void AStillPointerSpinsTheToolAndAMovedOnePointsIt()
        {
            DeliverStirKit.Clear();
            new DeliverStirKit.Pot();
            SpinningStirTool tool = Placed(1, 1000);
            Check.That(tool.inPlace, "placed");
            FloorKit.TakeLog();
            // Held still to the right of the pot: the first step points the tool at it, then it spins.
            Vector3 right = Pot(1.5F, 0F);
            SceneFinger.Move(KitchenKit.Pixel(right));
            var angles = new List<float>();
            var turns = new List<int>();
            for (int i = 0; i < 72; ++i)
            {
                SceneFinger.Hold(KitchenKit.Pixel(right));
                angles.Add(tool.angle);
                turns.Add(tool.turnCount);
            }
            int first = angles.FindIndex(a => a != 0F);
            // Placed two frames before the first held frame: the first step runs 1 s after the placement.
            Check.Near(62, first, 1, "the first step a second after the placement");
            if (first < 0)
                return;
            Check.Near(270F, angles[first], 1e-3, "pointed at the pointer on the right");
            for (int i = first + 1; i < angles.Count; ++i)
            {
                Check.Near(angles[first] + 10F * (i - first), angles[i], 1e-3, "10 degrees a frame, frame " + i);
                Check.Equal(turns[first] + (i - first), turns[i], "a turn a frame, frame " + i);
            }
            Check.Near(0F, Quaternion.Angle(tool.transform.rotation, Quaternion.Euler(0F, 0F, tool.angle)), 1e-2, "the world rotation follows");
            string log = FloorKit.TakeLog();
            Check.Equal(1, FloorKit.Count(log, GameNamesDeliverStir.Logs.PointedAngle), "pointed once");
            Check.Equal(angles.Count - first - 1, FloorKit.Count(log, GameNamesDeliverStir.Logs.SpunAngle), "spun every other step");
            Check.That(DeliverStirKit.Sounds(log, 56) > 0, "the stirring sound while held");

            // Moved above the pot: pointed straight up, counted; further along the same line: the same angle, not counted.
            SceneFinger.Move(KitchenKit.Pixel(Pot(0F, 1F)));
            Check.Equal(0F, tool.angle, "points up");
            int counted = tool.turnCount;
            SceneFinger.Move(KitchenKit.Pixel(Pot(0F, 2F)));
            Check.Equal(0F, tool.angle, "still up");
            Check.Equal(counted, tool.turnCount, "an unchanged angle does not count");
            Check.Near(0F, Quaternion.Angle(tool.transform.localRotation, Quaternion.Euler(0F, 0F, 0F)), 1e-3, "the local rotation points it");
            SceneFinger.Up(KitchenKit.Pixel(Pot(0F, 2F)));
            FloorKit.Clear();
        }

        // 15 pixels are 0.146 units, 16 are 0.156: the first move spins the tool on, the second points it.
        [Case]
        static void OnlyAMoveAboveAFifteenthPointsTheTool()
        {
            DeliverStirKit.Clear();
            new DeliverStirKit.Pot();
            SpinningStirTool tool = Placed(1, 1000);
            Vector2 right = KitchenKit.Pixel(Pot(1.5F, 0F));
            SceneFinger.Move(right);
            for (int i = 0; i < 100 && tool.angle == 0F; ++i)
                SceneFinger.Hold(right);
            SceneFinger.Hold(right);
            Check.Near(280F, tool.angle, 1e-3, "pointed, then spun once");
            var table = new[] {
                new { pixels = 15F, angle = 290F, what = "a move of 15 pixels spins it" },
                new { pixels = 31F, angle = 270F, what = "a further 16 pixels point it" },
                new { pixels = 31F, angle = 280F, what = "held there it spins again" },
            };
            foreach (var row in table)
            {
                SceneFinger.Move(right + new Vector2(row.pixels, 0F));
                Check.Near(row.angle, tool.angle, 1e-3, row.what);
            }
            SceneFinger.Up(right);
            FloorKit.Clear();
        }

        // Released right after the placement, pressed again half a second on: the first step still comes 1 s
        // after the placement; released steps only stop the sound.
        [Case]
        static void TheFirstStepComesASecondAfterThePlacementReleasedOrNot()
        {
            DeliverStirKit.Clear();
            new DeliverStirKit.Pot();
            SpinningStirTool tool = Placed(1, 1000);
            Vector3 right = Pot(1.5F, 0F);
            SceneFinger.Up(KitchenKit.Pixel(DeliverStirKit.PotAt));
            Stepper.Step(31);
            FloorKit.TakeLog();
            SceneFinger.Down(KitchenKit.Pixel(right));
            var angles = new List<float>();
            for (int i = 0; i < 40 && angles.FindIndex(a => a != 0F) < 0; ++i)
            {
                SceneFinger.Hold(KitchenKit.Pixel(right));
                angles.Add(tool.angle);
            }
            // Placed, released (1), 31 frames, pressed (1): 33 frames on; the step 64 frames after the placement.
            Check.Near(64 - 33 - 1, angles.FindIndex(a => a != 0F), 1, "the first step 1 s after the placement");
            Check.Equal(0, FloorKit.Count(FloorKit.TakeLog(), GameNamesDeliverStir.Logs.SpunAngle), "no spin before it");
            SceneFinger.Up(KitchenKit.Pixel(right));
            FloorKit.Clear();
        }

        [Case]
        static void InModeOneTheContentsGrowAboutThirtyTimesThenTheToolIsGone()
        {
            DeliverStirKit.Clear();
            var pot = new DeliverStirKit.Pot();
            SpinningStirTool tool = Placed(1, 0);
            Check.Near(13F, tool.growLimit, 1e-5, "the start width plus 12");
            FloorKit.TakeLog();
            int frames = 0;
            string log = "";
            for (; frames < 200 && tool != null; ++frames)
            {
                SceneFinger.Hold(KitchenKit.Pixel(DeliverStirKit.PotAt));
                string got = FloorKit.TakeLog();
                log += got;
            }
            Check.That(tool == null, "the tool is gone");
            int growths = FloorKit.Count(log, GameNamesDeliverStir.Logs.Growth + "\n");
            Check.That(growths >= 30 && growths <= 31, "about 30 growths: " + growths);
            // Every growth but the last added 0.4 to both sides.
            Check.Near(1F + 0.4F * (growths - 1), pot.contents.width, 1e-3, "the width grew by 0.4 each time");
            Check.Near(1F + 0.4F * (growths - 1), pot.contents.height, 1e-3, "the height too");
            Check.That(pot.contents.width < 13F && pot.contents.width + 0.4F >= 13F, "stopped at the limit");
            Check.Equal("", DeliverStirKit.Thrown(log), "nothing thrown");
            int more = FloorKit.Count(log, GameNamesDeliverStir.Logs.SpunAngle);
            Stepper.Step(70);
            Check.Equal(0, FloorKit.Count(FloorKit.TakeLog(), GameNamesDeliverStir.Logs.SpunAngle), "no step after it is gone (" + more + " before)");
            SceneFinger.Up(KitchenKit.Pixel(DeliverStirKit.PotAt));
            FloorKit.Clear();
        }

        // With a threshold of 2 the third counted turn grows the contents and starts the count again.
        [Case]
        static void AGrowthComesWhenTheTurnsExceedTheThreshold()
        {
            DeliverStirKit.Clear();
            var pot = new DeliverStirKit.Pot();
            SpinningStirTool tool = Placed(1, 2);
            var widths = new List<float>();
            var turns = new List<int>();
            for (int i = 0; i < 80; ++i)
            {
                SceneFinger.Hold(KitchenKit.Pixel(DeliverStirKit.PotAt));
                widths.Add(pot.contents.width);
                turns.Add(tool.turnCount);
            }
            int first = turns.FindIndex(t => t > 0);
            Check.That(first >= 0 && first + 6 < turns.Count, "the steps began: " + first);
            if (first < 0 || first + 6 >= turns.Count)
                return;
            Check.Equal("1,2,0,1,2,0", string.Join(",", turns.GetRange(first, 6).ConvertAll(t => t.ToString()).ToArray()),
                        "the count after each step");
            Check.Near(1F, widths[first + 1], 1e-5, "no growth after two turns");
            Check.Near(1.4F, widths[first + 2], 1e-5, "grown by 0.4 on the third");
            Check.Near(1.8F, widths[first + 5], 1e-5, "and again three turns on");
            SceneFinger.Up(KitchenKit.Pixel(DeliverStirKit.PotAt));
            FloorKit.Clear();
        }

        // In other modes growths start pieces until 0.4 a growth reaches 13; a kind with no piece is skipped.
        [Case]
        static void InOtherModesGrowthsStartPiecesAndAKindWithoutPiecesIsSkipped()
        {
            var table = new[] {
                new { floating = 1, drifting = 1 },
                new { floating = 0, drifting = 1 },
                new { floating = 1, drifting = 0 },
                new { floating = 0, drifting = 0 },
            };
            foreach (var row in table)
            {
                DeliverStirKit.Clear();
                new DeliverStirKit.Pot();
                var floating = new List<FloatingPiece>();
                var drifting = new List<DriftingPiece>();
                for (int i = 0; i < row.floating; ++i)
                    floating.Add(DeliverStirKit.Floating(i, Vector3.zero));
                for (int i = 0; i < row.drifting; ++i)
                    drifting.Add(DeliverStirKit.Drifting(i, 0F));
                SpinningStirTool tool = Placed(0, 0);
                FloorKit.TakeLog();
                string kinds = " with " + row.floating + " floating and " + row.drifting + " drifting";
                bool started = false;
                string log = "";
                for (int frames = 0; frames < 200 && tool != null; ++frames)
                {
                    SceneFinger.Hold(KitchenKit.Pixel(DeliverStirKit.PotAt));
                    log += FloorKit.TakeLog();
                    if (!started && FloorKit.Count(log, GameNamesDeliverStir.Logs.Growth + "\n") > 0)
                    {
                        started = true;
                        foreach (FloatingPiece piece in floating)
                            Check.That(piece.active, "the floating piece started by the first growth" + kinds);
                        foreach (DriftingPiece piece in drifting)
                            Check.That(piece.active, "the drifting piece started by the first growth" + kinds);
                    }
                }
                Check.That(started, "grew" + kinds);
                Check.That(tool == null, "finished" + kinds);
                SceneFinger.Up(KitchenKit.Pixel(DeliverStirKit.PotAt));
                Check.Equal("", DeliverStirKit.Thrown(log + FloorKit.TakeLog()), "nothing thrown" + kinds);
                FloorKit.Clear();
            }
        }

        [Case]
        static void TheGrowthsOfOtherModesEndWhenTheirSumReachesTheLimit()
        {
            DeliverStirKit.Clear();
            new DeliverStirKit.Pot();
            DeliverStirKit.Floating(0, Vector3.zero);
            DeliverStirKit.Drifting(0, 0F);
            SpinningStirTool tool = Placed(0, 0);
            FloorKit.TakeLog();
            var widths = new List<float>();
            for (int frames = 0; frames < 200 && tool != null; ++frames)
            {
                SceneFinger.Hold(KitchenKit.Pixel(DeliverStirKit.PotAt));
                if (tool != null)
                    widths.Add(tool.growWidth);
            }
            Check.That(tool == null, "finished");
            // 0.4 a growth from 0: 32 growths stay below 13, the 33rd ends it.
            Check.Equal(33, FloorKit.Count(FloorKit.TakeLog(), GameNamesDeliverStir.Logs.Growth + "\n"), "33 growths");
            Check.Near(12.8F, widths[widths.Count - 1], 1e-3, "the last width below the limit");
            SceneFinger.Up(KitchenKit.Pixel(DeliverStirKit.PotAt));
            FloorKit.Clear();
        }

        [Case]
        static void AngleBetweenIsCounterClockwiseFromZeroTo360()
        {
            DeliverStirKit.Clear();
            var tool = KitchenKit.Make("Tool", Vector3.zero).AddComponent<SpinningStirTool>();
            tool.enabled = false;
            var table = new[] {
                new { from = new Vector2(0F, 1F), to = new Vector2(1F, 0F), angle = 270F },
                new { from = new Vector2(0F, 1F), to = new Vector2(-1F, 0F), angle = 90F },
                new { from = new Vector2(0F, 1F), to = new Vector2(0F, 3F), angle = 0F },
                new { from = new Vector2(0F, 1F), to = new Vector2(0F, -2F), angle = 180F },
                new { from = new Vector2(1F, 0F), to = new Vector2(0F, 1F), angle = 90F },
                new { from = new Vector2(0F, 1F), to = new Vector2(1F, -1F), angle = 225F },
                new { from = new Vector2(0F, 1F), to = new Vector2(-1F, 1F), angle = 45F },
            };
            foreach (var row in table)
                Check.Near(row.angle, tool.AngleBetween(row.from, row.to), 1e-3, "from " + row.from + " to " + row.to);
            FloorKit.Clear();
        }

        // Pressed before its turn, the waiting tool stays in its character's hand, so it can be presented later.
        [Case]
        static void AToolWaitingForItsTurnStaysInItsHand()
        {
            DeliverStirKit.Clear();
            new DeliverStirKit.Pot();
            SpinningStirTool waiting = DeliverStirKit.Tool(GameNamesDeliverStir.Objects.SecondCharacter, GameNamesDeliverStir.Objects.SecondTool,
                                                           new Vector3(-2.5F, 2.5F, 0F), 0, 0);
            waiting.enabled = false;
            CharacterAnimator character = waiting.transform.parent.GetComponent<CharacterAnimator>();
            character.enabled = true;
            Stepper.Step(1);
            Vector3 at = waiting.transform.position;
            DeliverStirKit.PressAndDrag(at, DeliverStirKit.PotAt);
            SceneFinger.Up(KitchenKit.Pixel(DeliverStirKit.PotAt));
            Check.That(!waiting.detached && !waiting.dragging, "not taken");
            Check.That(waiting.transform.parent == character.transform, "still in the hand");
            Check.Equal(at, waiting.transform.position, "where it was");
            Check.That(!character.idleHeld, "the character did not react");
            waiting.enabled = true;
            Check.NoThrow(waiting.Present, "presented later");
            FloorKit.Clear();
        }

        [Case]
        static void TheSequencerPresentsBothToolsInTurnThenIsDone()
        {
            DeliverStirKit.Clear();
            new DeliverStirKit.Pot();
            DeliverStirKit.Floating(0, Vector3.zero);
            DeliverStirKit.Drifting(0, 0F);
            SpinningStirTool first = DeliverStirKit.Tool(GameNamesDeliverStir.Objects.FirstCharacter, GameNamesDeliverStir.Objects.FirstTool,
                                                         new Vector3(2.5F, 2.5F, 0F), 1, 0);
            SpinningStirTool second = DeliverStirKit.Tool(GameNamesDeliverStir.Objects.SecondCharacter, GameNamesDeliverStir.Objects.SecondTool,
                                                          new Vector3(-2.5F, 2.5F, 0F), 0, 0);
            second.enabled = false;
            CharacterAnimator secondCharacter = second.transform.parent.GetComponent<CharacterAnimator>();
            var sequencer = KitchenKit.Make(GameNamesDeliverStir.Objects.Tools, Vector3.zero).AddComponent<ToolSequencer>();
            sequencer.firstTool = first;
            sequencer.secondTool = second;
            Check.Equal((byte)1, sequencer.current, "the first tool in play");
            FloorKit.TakeLog();
            var steps = KitchenKit.Record(() => (int)sequencer.step, 3);
            Check.That(first.transform.parent.GetComponent<CharacterAnimator>().enabled, "the first character woken");
            Check.That(!secondCharacter.enabled && !second.enabled, "the second asleep");
            Check.Equal(1, DeliverStirKit.Sounds(FloorKit.TakeLog(), 0), "its reaction");

            DeliverStirKit.PressAndDrag(first.transform.position, DeliverStirKit.PotAt);
            steps.AddRange(KitchenKit.Record(() => (int)sequencer.step, 1));
            for (int frames = 0; frames < 200 && first != null; ++frames)
            {
                SceneFinger.Hold(KitchenKit.Pixel(DeliverStirKit.PotAt));
                steps.Add((int)sequencer.step);
            }
            Check.That(first == null, "the first tool finished");
            SceneFinger.Up(KitchenKit.Pixel(DeliverStirKit.PotAt));
            steps.Add((int)sequencer.step);
            steps.AddRange(KitchenKit.Record(() => (int)sequencer.step, 2));
            Check.Equal((byte)2, sequencer.current, "the second tool in play");
            Check.That(second.enabled && secondCharacter.enabled, "the second tool and its character woken");
            Check.Equal(1, DeliverStirKit.Sounds(FloorKit.TakeLog(), 0), "its reaction");
            Check.That(!sequencer.done, "not done yet");

            DeliverStirKit.PressAndDrag(second.transform.position, DeliverStirKit.PotAt);
            for (int frames = 0; frames < 200 && second != null; ++frames)
            {
                SceneFinger.Hold(KitchenKit.Pixel(DeliverStirKit.PotAt));
                steps.Add((int)sequencer.step);
            }
            Check.That(second == null, "the second tool finished");
            SceneFinger.Up(KitchenKit.Pixel(DeliverStirKit.PotAt));
            steps.Add((int)sequencer.step);
            steps.AddRange(KitchenKit.Record(() => (int)sequencer.step, 2));
            Check.That(sequencer.done, "done");
            Check.Equal("1,2,0,1,2,3", KitchenKit.Runs(steps), "the sequencer's steps");
            string log = FloorKit.TakeLog();
            Check.Equal(1, FloorKit.Count(log, GameNamesDeliverStir.Logs.ToolStep + "Done\n"), "the last step logged");
            Check.Equal("", DeliverStirKit.Thrown(log), "nothing thrown");
            FloorKit.Clear();
        }
    }
}
