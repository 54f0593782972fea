using HalvoEngine;

namespace HalvoCases.PaintCut
{
    // The cutting phase: a swipe counts when its left point lies closer than 8 to the guide's left edge point
    // and its right point closer than 8 to the right one, in either direction; five good swipes take the cut
    // step to 6, and the pieces come 3 s later.
    public static class PaintCutSwipes
    {
        static Vector2 At(float x, float y)
        {
            return SceneFinger.PixelOf(new Vector3(x, y, 0.0f));
        }

        // A finger down at one point, across to the other, up there.
        static void Swipe(Vector2 from, Vector2 to)
        {
            SceneFinger.Down(At(from.x, from.y));
            SceneFinger.Move(At((from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f));
            SceneFinger.Move(At(to.x, to.y));
            SceneFinger.Up(At(to.x, to.y));
        }

        // The cut step's edge points are 20 either side of its centre.
        static Vector2 Edge(int step, float dx, float dy)
        {
            Vector3 at = PaintCutScene.StepAt(step);
            return new Vector2(at.x + dx, at.y + dy);
        }

        [Case]
        static void SwipesCountInEitherDirectionWithinReachOfBothEdgePoints()
        {
            PaintCutScene scene = PaintCutScene.Make();
            scene.game.BeginCutting();
            Stepper.Step(1);
            Check.Equal((int)DragToTargetGame.State.Cutting, scene.game.state, "cutting");
            Check.Equal(1, scene.game.cutStep, "the first step");
            Check.Equal(PaintCutScene.StepAt(1), scene.guide.transform.position, "the guide at the first step");
            Check.Near(PaintCutScene.StepAt(1).z + 100.0, scene.mark.transform.position.z, 1e-3, "the mark out of sight");
            Check.That(!scene.steps[0].IsHidden() && scene.steps[1].IsHidden(), "the first step shown, the next not yet");
            PaintCutKit.TakeLog();

            var misses = new[] {
                new { name = "the left point 8.5 from its edge", from = Edge(1, -11.5f, 0.0f), to = Edge(1, 20.0f, 0.0f) },
                new { name = "the right point 8.5 from its edge", from = Edge(1, -20.0f, 0.0f), to = Edge(1, 11.5f, 0.0f) },
                new { name = "both points at the left edge", from = Edge(1, -20.0f, 0.0f), to = Edge(1, -19.0f, 1.0f) },
                new { name = "a tap", from = Edge(1, 0.0f, 0.0f), to = Edge(1, 0.0f, 0.0f) },
                new { name = "far above the guide", from = Edge(1, -20.0f, 9.0f), to = Edge(1, 20.0f, 9.0f) },
            };
            foreach (var miss in misses)
            {
                Swipe(miss.from, miss.to);
                Stepper.Step(20);
                Check.Equal(1, scene.game.cutStep, miss.name + ": no cut");
                Check.Equal(PaintCutScene.StepAt(1), scene.guide.transform.position, miss.name + ": the guide stays");
                Check.That(!scene.game.swipeActive, miss.name + ": the swipe ended");
            }
            Check.Equal(0, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 13), "no step sound for a miss");

            var hits = new[] {
                new { name = "left to right", from = Edge(1, -20.0f, 0.0f), to = Edge(1, 20.0f, 0.0f) },
                new { name = "right to left", from = Edge(2, 20.0f, 0.0f), to = Edge(2, -20.0f, 0.0f) },
                new { name = "both points just within reach, off the line", from = Edge(3, -13.0f, 3.0f), to = Edge(3, 15.0f, -4.0f) },
                new { name = "right to left, slanted", from = Edge(4, 14.0f, 5.0f), to = Edge(4, -26.0f, -3.0f) },
                new { name = "the last one", from = Edge(5, -20.0f, 0.0f), to = Edge(5, 20.0f, 0.0f) },
            };
            for (int i = 0; i < hits.Length; ++i)
            {
                int step = i + 1;
                Swipe(hits[i].from, hits[i].to);
                Check.Equal(step, scene.game.cutStep, hits[i].name + ": the step waits a quarter second");
                Check.Near(PaintCutScene.StepAt(step).z + 100.0, scene.guide.transform.position.z, 1e-3, hits[i].name + ": the guide goes");
                Check.Near(PaintCutScene.StepAt(step).z, scene.mark.transform.position.z, 1e-3, hits[i].name + ": the mark shows");
                Check.That(!scene.mark.IsHidden() && scene.mark.CurrentAnimation != null, hits[i].name + ": the mark plays");
                if (step == 5)
                    break;
                Stepper.Step(17);
                Check.Equal(step + 1, scene.game.cutStep, hits[i].name + ": the next step");
                {
                    Check.Equal(PaintCutScene.StepAt(step + 1), scene.guide.transform.position, hits[i].name + ": the guide moves on");
                    Check.That(!scene.steps[step].IsHidden(), hits[i].name + ": the next step shows");
                }
            }
            // The fifth cut takes the step to 6, which the next frame turns to 7: the sparkles start, and the
            // pieces come 3 s later.
            int frames = 0;
            while (scene.game.cutStep != DragToTargetGame.StepsWaiting && frames < 20)
            {
                Stepper.Step(1);
                ++frames;
            }
            Check.Equal(DragToTargetGame.StepsWaiting, scene.game.cutStep, "waiting for the pieces");
            string log = PaintCutKit.TakeLog();
            Check.Equal(4, PaintCutKit.Sounds(log, 13), "the step sound at steps 2 to 5");
            Check.Equal(1, PaintCutKit.Sounds(log, 15), "the finishing sound at step 6");
            Check.That(PaintCutKit.Emits(scene.sparkles), "the sparkles");
            GameObject knife = scene.knife;
            Stepper.Step(186);
            Check.Equal((int)DragToTargetGame.State.Cutting, scene.game.state, "still cutting before 3 s");
            Stepper.Step(8);
            Check.Equal((int)DragToTargetGame.State.Serving, scene.game.state, "the pieces");
            Check.That(knife == null, "the knife is gone");
            Check.That(!PaintCutKit.Emits(scene.sparkles), "the sparkles stop");
            PaintCutKit.Clear();
        }
    }
}
