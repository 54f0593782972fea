using HalvoEngine;

namespace HalvoBindingTests
{
    // Callers of the engine's own externs, as scripts call them.
    public static class EngineCalls
    {
        public static float[] TimeValues()
        {
            return new float[] { Time.time, Time.deltaTime, Time.fixedDeltaTime, Time.timeScale,
                                 Time.realtimeSinceStartup };
        }

        public static int[] FrameCountTwice()
        {
            return new int[] { Time.frameCount, Time.frameCount };
        }

        public static float RangeFloat(float min, float max)
        {
            return HalvoEngine.Random.Range(min, max);
        }

        public static int RangeInt(int min, int max)
        {
            return HalvoEngine.Random.Range(min, max);
        }

        public static Vector3 InsideUnitSphere()
        {
            return HalvoEngine.Random.insideUnitSphere;
        }

        public static void LogAll(object message)
        {
            Debug.Log(message);
            Debug.LogWarning(message);
            Debug.LogError(message);
        }

        public static void DrawLines()
        {
            Debug.DrawLine(new Vector3(0, 0, 0), new Vector3(1, 1, 1), new Color(1, 0, 0, 1), 0.5f, false);
            Debug.DrawRay(new Vector3(0, 0, 0), new Vector3(0, 1, 0), new Color(0, 1, 0, 1), 0.5f);
        }

        public static void Enable(Behaviour behaviour, bool value)
        {
            behaviour.enabled = value;
        }
    }
}
