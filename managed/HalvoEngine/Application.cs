namespace HalvoEngine
{
    public sealed class Application
    {
        public delegate void LogCallback(string condition, string stackTrace, LogType type);

        static LogCallback s_LogCallback;

        public static void RegisterLogCallback(LogCallback handler)
        {
            s_LogCallback = handler;
        }

        // Called by the engine's log forwarder for every message it logs.
        static void CallLogCallback(string logString, string stackTrace, int type)
        {
            LogCallback callback = s_LogCallback;
            if (callback != null)
                callback(logString, stackTrace, (LogType)type);
        }
    }
}
