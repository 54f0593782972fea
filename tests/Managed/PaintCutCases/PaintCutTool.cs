using HalvoEngine;

namespace HalvoCases.PaintCut
{
    // The game's first phase: the set-up frame, taking the tool from the hand, dragging it with its tip under
    // the finger and turned toward the paint target, and the end of the painting, which only a dragged frame
    // notices.
    public static class PaintCutTool
    {
        static Vector2 At(float x, float y)
        {
            return SceneFinger.PixelOf(new Vector3(x, y, 0.0f));
        }

        [Case]
        static void TheAngleFromUpCountsCounterClockwiseFromTheFirstDirection()
        {
            PaintCutScene scene = PaintCutScene.Make();
            var rows = new[] {
                new { from = new Vector2(0.0f, 1.0f), to = new Vector2(0.0f, 1.0f), angle = 0.0f },
                new { from = new Vector2(0.0f, 1.0f), to = new Vector2(0.0f, 7.0f), angle = 0.0f },
                new { from = new Vector2(0.0f, 1.0f), to = new Vector2(0.0f, -1.0f), angle = 180.0f },
                new { from = new Vector2(0.0f, 1.0f), to = new Vector2(-1.0f, 0.0f), angle = 90.0f },
                new { from = new Vector2(0.0f, 1.0f), to = new Vector2(1.0f, 0.0f), angle = 270.0f },
                new { from = new Vector2(0.0f, 1.0f), to = new Vector2(-3.0f, 3.0f), angle = 45.0f },
                new { from = new Vector2(0.0f, 1.0f), to = new Vector2(2.0f, 2.0f), angle = 315.0f },
                new { from = new Vector2(0.0f, 1.0f), to = new Vector2(1.0f, -1.0f), angle = 225.0f },
                new { from = new Vector2(1.0f, 0.0f), to = new Vector2(0.0f, 1.0f), angle = 90.0f },
                new { from = new Vector2(0.0f, 2.0f), to = new Vector2(0.0001f, -5.0f), angle = 180.0f },
            };
            foreach (var row in rows)
            {
                float angle = scene.game.AngleFromUp(row.from, row.to);
                Check.Near(row.angle, angle, 0.01, "from " + row.from + " to " + row.to);
                Check.That(angle >= 0.0f && angle < 360.0f, "in [0, 360): " + angle);
            }
            PaintCutKit.Clear();
        }

        [Case]
        static void TheFirstFrameSetsUpTheToolInTheHand()
        {
            PaintCutScene scene = PaintCutScene.Make();
            string log = PaintCutKit.TakeLog();
            Check.Equal((int)DragToTargetGame.State.WaitingForTool, scene.game.state, "waiting for the tool");
            Check.That(scene.tool.transform.parent == scene.hand.transform, "the tool is in the hand");
            Check.Equal(Vector3.zero, scene.tool.transform.localPosition, "at the hand's point");
            Check.That(!scene.decorBefore.GetComponent<Renderer>().enabled && scene.decorAfter.GetComponent<Renderer>().enabled,
                       "the first decoration off, the second on");
            Check.Near(100.0, scene.knife.transform.position.z, 1e-4, "the knife out of sight");
            Check.Equal(1, PaintCutKit.Sounds(log, 0), "the character's first reaction");
            // A press elsewhere does nothing; the tool waits for its own.
            SceneFinger.Down(At(10.0f, -20.0f));
            SceneFinger.Up(At(10.0f, -20.0f));
            Check.Equal((int)DragToTargetGame.State.WaitingForTool, scene.game.state, "still waiting");
            PaintCutKit.Clear();
        }

        [Case]
        static void TheToolFollowsWithItsTipUnderTheFingerTurnedTowardTheTarget()
        {
            PaintCutScene scene = PaintCutScene.Make();
            PaintCutKit.TakeLog();
            // Grabbed a little off its centre: the tip goes to the grabbing point.
            Vector3 grab = PaintCutScene.HandAt + new Vector3(1.0f, -1.0f, 0.0f);
            SceneFinger.Down(At(grab.x, grab.y));
            Check.Equal((int)DragToTargetGame.State.Painting, scene.game.state, "painting");
            Check.That(scene.game.toolDragging, "dragging");
            Check.Equal(0, scene.game.toolMode, "turning toward the pointer");
            Check.That(scene.game.painter == scene.painter, "the target's painter");
            Check.That(scene.tool.transform.parent == scene.root.transform, "taken from the hand to the controller");
            Check.Equal(1, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 1), "the character's second reaction");
            Check.Near(scene.tool.transform.position.z, scene.tip.transform.position.z, 1e-4, "the tip at the tool's depth");

            // Toward the target at (0, 10): to the right of it turns the tool by 270 + 180, below it by 180 + 180.
            var rows = new[] { new { x = 15.0f, y = 10.0f, turn = 90.0f }, new { x = 0.0f, y = -20.0f, turn = 0.0f },
                               new { x = -15.0f, y = 10.0f, turn = 270.0f }, new { x = -20.0f, y = 30.0f, turn = 225.0f } };
            foreach (var row in rows)
            {
                SceneFinger.Move(At(row.x, row.y));
                Vector3 tip = scene.tip.transform.position;
                Check.Near(row.x, tip.x, 0.2, "the tip's x at " + row.x + ", " + row.y);
                Check.Near(row.y, tip.y, 0.2, "the tip's y at " + row.x + ", " + row.y);
                float turn = scene.tool.transform.eulerAngles.z;
                Check.That(PaintCutKit.AngleNear(row.turn, turn, 0.5f), "turned at " + row.x + ", " + row.y + ": " + turn);
            }
            Check.That(!scene.painter.done, "nothing painted off the target");
            // Released: it stays; a second press on it drags it again.
            SceneFinger.Up(At(-20.0f, 30.0f));
            Check.That(!scene.game.toolDragging, "released");
            Vector3 resting = scene.tool.transform.position;
            SceneFinger.Down(At(5.0f, -30.0f));
            SceneFinger.Move(At(6.0f, -31.0f));
            Check.Equal(resting, scene.tool.transform.position, "a press beside it moves nothing");
            SceneFinger.Up(At(6.0f, -31.0f));
            Vector3 tipAt = scene.tip.transform.position;
            SceneFinger.Down(At(tipAt.x, tipAt.y));
            Check.That(scene.game.toolDragging, "dragging again");
            // Over the target the painter paints it whole at once, and the painting ends.
            SceneFinger.Move(At(0.0f, 10.0f));
            SceneFinger.Move(At(1.0f, 10.0f));
            SceneFinger.Move(At(2.0f, 10.0f));
            Check.That(scene.painter.done, "painted");
            Check.Null(scene.game.tool, "the tool is gone");
            Check.That(PaintCutKit.Emits(scene.sparkles), "the sparkles");
            SceneFinger.Up(At(2.0f, 10.0f));
            PaintCutKit.Clear();
        }

        // The painter done while the tool lies still: nothing happens until the tool is dragged; the first
        // dragged frame ends the painting, the next dragged one takes the tool away, and the cutting begins 3 s
        // later.
        [Case]
        static void ThePaintingEndsOnlyOnDraggedFrames()
        {
            PaintCutScene scene = PaintCutScene.Make();
            SceneFinger.Down(At(PaintCutScene.HandAt.x, PaintCutScene.HandAt.y));
            SceneFinger.Move(At(-20.0f, -20.0f));
            SceneFinger.Up(At(-20.0f, -20.0f));
            scene.painter.done = true;
            Stepper.Step(10);
            Check.Equal(0, scene.game.toolMode, "not while it lies still");
            Check.NotNull(scene.game.tool, "the tool stays");

            SceneFinger.Down(At(-20.0f, -20.0f));
            int frames = 0;
            while (scene.game.toolMode != 2 && frames < 3)
            {
                SceneFinger.Hold(At(-20.0f, -20.0f));
                ++frames;
            }
            Check.Equal(2, scene.game.toolMode, "a dragged frame ends the painting");
            Check.NotNull(scene.game.tool, "the tool is still there on that frame");
            // Held still but not dragged (a release between): the tool stays.
            scene.game.toolDragging = false;
            Stepper.Step(5);
            Check.NotNull(scene.game.tool, "not on frames that do not drag it");
            Check.That(!PaintCutKit.Emits(scene.sparkles), "no sparkles yet");
            scene.game.toolDragging = true;
            GameObject tool = scene.tool;
            SceneFinger.Hold(At(-20.0f, -20.0f));
            Check.Null(scene.game.tool, "gone on the next dragged frame");
            Check.That(PaintCutKit.Emits(scene.sparkles), "the sparkles start");
            SceneFinger.Up(At(-20.0f, -20.0f));
            Check.That(tool == null, "destroyed");
            Check.Equal((int)DragToTargetGame.State.Painting, scene.game.state, "still painting for 3 s");
            GameObject target = scene.painter.gameObject;
            Stepper.Step(190);
            Check.Equal((int)DragToTargetGame.State.Painting, scene.game.state, "before 3 s");
            Stepper.Step(4);
            Check.Equal((int)DragToTargetGame.State.Cutting, scene.game.state, "cutting after 3 s");
            Check.Equal(1, scene.game.cutStep, "the first cut step");
            Check.That(target == null, "the paint target is gone");
            Check.That(!PaintCutKit.Emits(scene.sparkles), "the sparkles stop");
            Check.Near(0.0, scene.knife.transform.position.z, 1e-3, "the knife back in sight");
            PaintCutKit.Clear();
        }
    }
}
