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
    }
}
