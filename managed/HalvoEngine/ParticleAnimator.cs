using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Ages, moves and colours the particles of the emitter on its game object.
    public sealed class ParticleAnimator : Component
    {
        // Five colours from birth to death; setting needs exactly five.
        public extern Color[] colorAnimation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
