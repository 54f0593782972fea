using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // An upright capsule moved by displacements: it slides along what it touches, climbs steps and
    // refuses steep slopes, without being a simulated body.
    public sealed class CharacterController : Collider
    {
        // Moves by motion (world units, one step, no time scaling); "OnControllerColliderHit" is sent once
        // per touched shape.
        public CollisionFlags Move(Vector3 motion)
        {
            return INTERNAL_CALL_Move(this, ref motion);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern CollisionFlags INTERNAL_CALL_Move(CharacterController self, ref Vector3 motion);

        // The last Move touched something below.
        public extern bool isGrounded
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // What the last Move achieved, per second of that frame.
        public Vector3 velocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_velocity(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_velocity(out Vector3 value);
    }
}
