using System.Runtime.CompilerServices;

namespace HalvoCases
{
    // What the physics case host adds: fixed steps of the physics world.
    public static class PhysicsHost
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Step(int steps);
    }
}
