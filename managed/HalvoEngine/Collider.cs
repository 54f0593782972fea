using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Base of the physics shapes.
    public class Collider : Component
    {
        // The body the collider belongs to, or null.
        public extern Rigidbody attachedRigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
