using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // The frame clock. Read from fixed-update code, time and deltaTime give the fixed step's values.
    public static class Time
    {
        // Game time in seconds, kept in double precision by the engine.
        public static extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern float deltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern float fixedDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern float timeScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern int frameCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Real seconds since start-up.
        public static extern float realtimeSinceStartup
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
