using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Script logging: levels 0 message, 1 warning, 2 error.
    public static class Debug
    {
        const string NullText = "Null";

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Log(int level, string msg, Object obj);

        static string TextOf(object message)
        {
            return message != null ? message.ToString() : NullText;
        }

        public static void Log(object message)
        {
            Internal_Log(0, TextOf(message), null);
        }

        public static void LogError(object message)
        {
            Internal_Log(2, TextOf(message), null);
        }

        public static void LogWarning(object message)
        {
            Internal_Log(1, TextOf(message), null);
        }

        // The player draws no debug lines.
        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration, depthTest);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color,
                                                  float duration, bool depthTest);

        public static void DrawRay(Vector3 start, Vector3 dir, Color color, float duration, bool depthTest)
        {
            DrawLine(start, new Vector3(start.x + dir.x, start.y + dir.y, start.z + dir.z), color, duration,
                     depthTest);
        }

        public static void DrawRay(Vector3 start, Vector3 dir, Color color, float duration)
        {
            DrawRay(start, dir, color, duration, true);
        }
    }
}
