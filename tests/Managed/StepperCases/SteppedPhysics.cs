using HalvoCases;
using HalvoEngine;
using Object = HalvoEngine.Object;

namespace HalvoCases.Stepping
{
    // Counts the fixed updates of its body and what the body's speed was at each.
    public class FallingProbe : MonoBehaviour
    {
        public int fixedUpdates;
        public int updates;

        void FixedUpdate()
        {
            ++fixedUpdates;
        }

        void Update()
        {
            ++updates;
        }
    }

    // Stepped frames on the physics host: the physics world steps inside the frames' fixed steps.
    public static class SteppedPhysics
    {
        [Case]
        static void ABodyFallsByTheFixedStepsOfTheFrames()
        {
            // The fixed timestep as a part of the step: the fall takes the same game time either way.
            foreach (int part in new[] { 1, 2 })
            {
                Stepper.fixedTimestep = Stepper.step / part;
                var body = new GameObject("Falling " + part, typeof(BoxCollider), typeof(Rigidbody));
                body.transform.position = new Vector3(0, 100, 0);
                var probe = body.AddComponent<FallingProbe>();
                Stepper.Step(8);
                Check.Equal(8, probe.updates, "updates, part " + part);
                Check.Equal(8 * part, probe.fixedUpdates, "fixed updates, part " + part);
                // Each fixed step adds gravity to the speed, then the speed to the position.
                int steps = 8 * part;
                double fixedStep = Stepper.step / part;
                double drop = -Physics.gravity.y * fixedStep * fixedStep * steps * (steps + 1) / 2;
                Check.Near(100.0 - drop, body.rigidbody.position.y, 1e-3, "the height after 8 frames, part " + part);
                Object.DestroyImmediate(body);
            }
            Stepper.fixedTimestep = 0f;
        }
    }
}
