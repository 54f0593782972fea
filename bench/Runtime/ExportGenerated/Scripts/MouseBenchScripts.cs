using System;
using System.Reflection;
using HalvoEngine;

namespace HalvoBench
{
    // Frames of the engine's mouse dispatcher, reached through a delegate to its internal entry as the player
    // loop reaches it through its hook; and the managed bytes a frame allocates.
    public static class MouseLoops
    {
        static Action<int, int> dispatch;

        public static bool Bind()
        {
            Type type = typeof(Camera).Assembly.GetType("HalvoEngine.SendMouseEvents");
            MethodInfo method = type != null
                ? type.GetMethod("DoSendMouseEvents", BindingFlags.NonPublic | BindingFlags.Static)
                : null;
            if (method == null)
                return false;
            dispatch = (Action<int, int>)Delegate.CreateDelegate(typeof(Action<int, int>), method);
            return true;
        }

        // Frames with the mouse free (not used by the GUI) and render-texture cameras skipped.
        public static void Frames(int count)
        {
            for (int i = 0; i < count; i++)
                dispatch(0, 1);
        }

        public static long BytesOfFrames(int count)
        {
            long before = GC.GetAllocatedBytesForCurrentThread();
            Frames(count);
            return GC.GetAllocatedBytesForCurrentThread() - before;
        }

        public static long BytesOfCameraArray()
        {
            long before = GC.GetAllocatedBytesForCurrentThread();
            Camera[] cameras = Camera.allCameras;
            long after = GC.GetAllocatedBytesForCurrentThread();
            GC.KeepAlive(cameras);
            return after - before;
        }
    }
}
