using HalvoEngine;

namespace HalvoBench
{
    // A frame of the sticks (each stick's Update, as the engine calls it once a frame) and, against it, the
    // touch table read as a script reads it without the sticks.
    public static class StickLoops
    {
        static ScreenStick[] sticks;

        // The sticks of the scene, each started once.
        public static int Prepare()
        {
            Object[] found = Object.FindObjectsOfType(typeof(ScreenStick));
            sticks = new ScreenStick[found.Length];
            for (int i = 0; i < found.Length; ++i)
            {
                sticks[i] = (ScreenStick)found[i];
                if (sticks[i].stickTexture == null)
                    sticks[i].Start();
            }
            return sticks.Length;
        }

        // No return value: the call from native code boxes none.
        public static void SticksFrame()
        {
            for (int i = 0; i < sticks.Length; ++i)
                sticks[i].Update();
        }

        public static int touchesSeen;

        public static void ReadTouches()
        {
            touchesSeen = Input.touches.Length;
        }

        public static long AllocatedBytes()
        {
            return System.GC.GetAllocatedBytesForCurrentThread();
        }

        // How many sticks hold a finger.
        public static int HeldSticks()
        {
            int held = 0;
            for (int i = 0; i < sticks.Length; ++i)
            {
                if (sticks[i].IsHeld())
                    ++held;
            }
            return held;
        }
    }
}
