using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Draws from the engine's one random generator; setting the seed restarts it.
    public static class Random
    {
        // min x u + max x (1 - u) for a draw u in [0, 1]: either bound may come out.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Range(float min, float max);

        // From min up to but excluding max; min when the two are equal.
        public static int Range(int min, int max)
        {
            return RandomRangeInt(min, max);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int RandomRangeInt(int min, int max);

        // The seed the generator last started from; setting it restarts the draws.
        public static extern int seed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // A point in the ball of radius 1.
        public static extern Vector3 insideUnitSphere
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
