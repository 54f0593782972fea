using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoBench
{
    // Value arithmetic and the screen's size read from a script, each a loop of so many steps; the native
    // side runs the same steps over its own floats.
    public static class ValueMathLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int EmptyWidth();

        // Each step: a * s + b, normalised, turned by 10 degrees about x.
        public static float VectorSteps(int steps)
        {
            Vector3 a = new Vector3(0.3F, -1.2F, 2.5F);
            Vector3 b = new Vector3(1F, 0.5F, -0.25F);
            float s = 0.999F;
            Quaternion q = new Quaternion(0.08715574F, 0F, 0F, 0.9961947F);
            for (int i = 0; i < steps; ++i)
            {
                a = a * s + b;
                a = Vector3.Normalize(a);
                a = q * a;
            }
            return a.x + a.y + a.z;
        }

        // A follow whose target flips every 100 steps, at 60 steps a second.
        public static float SmoothDampSteps(int steps)
        {
            float current = 0F;
            float velocity = 0F;
            for (int i = 0; i < steps; ++i)
            {
                float target = (i / 100) % 2 == 0 ? 10F : -10F;
                current = Mathf.SmoothDamp(current, target, ref velocity, 0.3F, float.PositiveInfinity, 0.016F);
            }
            return current + velocity;
        }

        public static int ScreenWidths(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; ++i)
                sum += Screen.width;
            return sum;
        }

        public static int EmptyWidths(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; ++i)
                sum += EmptyWidth();
            return sum;
        }
    }
}
