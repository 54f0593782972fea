using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Physics
{
    // Rigid bodies as scripts drive them: the kinematic switch, the constraints, the one-argument force.
    public static class RigidbodyMembers
    {
        static Rigidbody Body(string name, Vector3 position)
        {
            var gameObject = new GameObject(name, typeof(BoxCollider), typeof(Rigidbody));
            gameObject.transform.position = position;
            return gameObject.rigidbody;
        }

        [Case]
        static void IsKinematicRoundTrips()
        {
            Rigidbody body = Body("Kinematic", new Vector3(0, 10, 0));
            Check.Equal(false, body.isKinematic, "new body");
            body.isKinematic = true;
            Check.Equal(true, body.isKinematic, "set");
            PhysicsHost.Step(5);
            Check.Near(10.0f, body.position.y, 1e-5f, "a kinematic body does not fall");
            body.isKinematic = false;
            Check.Equal(false, body.isKinematic, "cleared");
            PhysicsHost.Step(5);
            Check.That(body.position.y < 10.0f, "it falls again: " + body.position.y);
        }

        [Case]
        static void ConstraintsFreezeTheCrate()
        {
            Rigidbody crate = Body("Crate", new Vector3(2, 10, 0));
            crate.constraints = (RigidbodyConstraints)126;
            crate.AddForce(new Vector3(50, 50, 50));
            PhysicsHost.Step(10);
            Vector3 p = crate.position;
            Check.Near(2.0f, p.x, 1e-5f, "x");
            Check.Near(10.0f, p.y, 1e-5f, "y");
            Check.Near(0.0f, p.z, 1e-5f, "z");
            crate.constraints = RigidbodyConstraints.FreezeRotation;
            PhysicsHost.Step(5);
            Check.That(crate.position.y < 10.0f, "free to move once only rotation is frozen");
        }

        [Case]
        static void AddForcePassesThePlainForceMode()
        {
            // Mass 2, no gravity, one fixed step: a force of 10 gives a speed of 10 / 2 x dt, moved for dt
            // (the host's fixed step, which the frame stepper sets to its own step when the host starts).
            float dt = Time.fixedDeltaTime;
            Rigidbody body = Body("Pushed", new Vector3(4, 10, 0));
            body.useGravity = false;
            body.mass = 2.0f;
            body.AddForce(new Vector3(10, 0, 0));
            PhysicsHost.Step(1);
            Vector3 after = body.position;
            Check.Near(4.0f + 5.0f * dt * dt, after.x, 1e-5f, "moved by the force over one step");
            body.velocity = Vector3.zero;
            body.AddRelativeForce(new Vector3(0, 0, 10));
            PhysicsHost.Step(1);
            Check.Near(5.0f * dt * dt, body.position.z, 1e-5f, "the relative force in unturned axes");
        }

        [Case]
        static void NonFiniteValuesAreRefused()
        {
            Rigidbody body = Body("Guarded", new Vector3(6, 10, 0));
            body.useGravity = false;
            body.velocity = new Vector3(float.NaN, 0, 0);
            body.AddForce(new Vector3(0, float.PositiveInfinity, 0));
            body.MovePosition(new Vector3(float.NaN, 0, 0));
            PhysicsHost.Step(1);
            Vector3 p = body.position;
            Check.Equal(6.0f, p.x, "x");
            Check.Equal(10.0f, p.y, "y");
        }
    }
}
