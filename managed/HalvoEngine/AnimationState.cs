using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // The playback state of one clip in an Animation; null once the engine destroyed the state.
    public sealed class AnimationState : TrackedHandle
    {
        public extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float normalizedTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float speed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern AnimationClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
