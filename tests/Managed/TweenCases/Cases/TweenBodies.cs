using HalvoCases;
using HalvoEngine;
using static HalvoCases.Tweens.TweenSupport;

namespace HalvoCases.Tweens
{
    // On an object with a rigid body a tween steps in the fixed steps only, over the physics host.
    public static class TweenBodies
    {
        [Case]
        static void BodiesStepInTheFixedSteps()
        {
            Stepper.fixedTimestep = Stepper.step / 2F;
            GameObject body = Object("body");
            body.AddComponent(typeof(Rigidbody));
            body.rigidbody.useGravity = false;
            GameObject plain = Object("plain");
            PropertyTween onBody = Steps.Number(body, "duration", 1F, "easing", "Linear");
            PropertyTween onPlain = Steps.Number(plain, "duration", 1F, "easing", "Linear");
            Check.That(onBody.usesBody && !onPlain.usesBody, "the body is seen when the tween wakes");
            Steps.Frames(8);
            // Both run a second; the body's in 128 fixed steps of 1/128 s, two a frame.
            Check.Equal(16F / 128F, onBody.progress, "two fixed steps a frame, each of the fixed step");
            Check.Equal(8F / 64F, onPlain.progress, "one step a frame");
            Check.Equal(24, Steps.Heard("step"), "8 frame steps and 16 fixed steps");
            Stepper.fixedTimestep = 0F;
            Clear(body, plain);
        }

        // A move on a body goes through the physics engine: each fixed step puts the transform back and moves
        // the body, which the transform then follows; the run ends on the goal.
        [Case]
        static void MovesOnBodiesGoThroughThePhysicsEngine()
        {
            GameObject body = Object("moved body");
            body.AddComponent(typeof(Rigidbody));
            body.rigidbody.useGravity = false;
            body.rigidbody.isKinematic = true;
            Vector3 goal = new Vector3(2F, 1F, -3F);
            PropertyTween tween = Start(body, "move", "goal", "position", goal, "duration", 0.5F, "easing", "Linear");
            Steps.Frames(2);
            if (Check.NotNull(tween, "the tween runs"))
            {
                Check.That(tween.usesBody, "on the body");
                Check.That(tween.beforeStep != tween.afterStep, "the step moved from where it found the object");
            }
            Vector3 between = body.transform.position;
            Check.That(between.x > 0F && between.x < 2F, "on the way through the body: " + TweenPaths.Show(between));
            for (int i = 0; i < 60 && PropertyTween.Count(body) > 0; ++i)
                Stepper.Step(1);
            Check.Equal(0, PropertyTween.Count(body), "the move ended");
            Steps.Frames(2);
            Near(goal, body.transform.position, 1e-4F, "on the goal");

            // The damped position on a body leaves the transform and moves the body instead.
            GameObject damped = Object("damped body");
            damped.AddComponent(typeof(Rigidbody));
            damped.rigidbody.useGravity = false;
            damped.rigidbody.isKinematic = true;
            PropertyTween.DampPosition(damped, new Vector3(4F, 0F, 0F), 1F);
            Check.Equal(Vector3.zero, damped.transform.position, "the transform stays until the physics step");
            Steps.Frames(1);
            Check.That(damped.transform.position.x > 0F, "the body moved it: " + TweenPaths.Show(damped.transform.position));
            Clear(body, damped);
        }
    }
}
