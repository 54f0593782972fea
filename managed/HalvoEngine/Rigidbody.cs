using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Puts a game object and the colliders below it under the physics simulation.
    public class Rigidbody : Component
    {
        public Vector3 velocity
        {
            set { INTERNAL_set_velocity(ref value); }
        }

        public Vector3 angularVelocity
        {
            set { INTERNAL_set_angularVelocity(ref value); }
        }

        public extern float mass
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Switching gravity on also wakes the body.
        public extern bool useGravity
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool isKinematic
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Replaces all six freeze flags.
        public extern RigidbodyConstraints constraints
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // In the body's own space.
        public Vector3 centerOfMass
        {
            set { INTERNAL_set_centerOfMass(ref value); }
        }

        public Vector3 position
        {
            get
            {
                Vector3 value;
                INTERNAL_get_position(out value);
                return value;
            }
        }

        public void AddForce(Vector3 force)
        {
            INTERNAL_CALL_AddForce(this, ref force, ForceMode.Force);
        }

        // The force in the body's own axes.
        public void AddRelativeForce(Vector3 force)
        {
            INTERNAL_CALL_AddRelativeForce(this, ref force, ForceMode.Force);
        }

        public void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                                      float upwardsModifier, ForceMode mode)
        {
            INTERNAL_CALL_AddExplosionForce(this, explosionForce, ref explosionPosition, explosionRadius,
                                            upwardsModifier, mode);
        }

        // A kinematic body is driven there by the next simulation step; any other body is placed there at once.
        public void MovePosition(Vector3 position)
        {
            INTERNAL_CALL_MovePosition(this, ref position);
        }

        public void MoveRotation(Quaternion rot)
        {
            INTERNAL_CALL_MoveRotation(this, ref rot);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_velocity(ref Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_angularVelocity(ref Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_centerOfMass(ref Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_position(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddForce(Rigidbody self, ref Vector3 force, ForceMode mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddRelativeForce(Rigidbody self, ref Vector3 force, ForceMode mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddExplosionForce(Rigidbody self, float explosionForce,
                                                                   ref Vector3 explosionPosition,
                                                                   float explosionRadius, float upwardsModifier,
                                                                   ForceMode mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_MovePosition(Rigidbody self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_MoveRotation(Rigidbody self, ref Quaternion rotation);
    }
}
