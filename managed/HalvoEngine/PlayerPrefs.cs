using System;
using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    public sealed class PreferencesWriteException : Exception
    {
        public PreferencesWriteException(string message) : base(message)
        {
        }
    }

    // Small named values kept between runs.
    public sealed class PlayerPrefs
    {
        const string kWriteFailed = "Could not store the preference: the preference store refused the value.";

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool TrySetFloat(string key, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool TrySetSetString(string key, string value);

        public static void SetFloat(string key, float value)
        {
            if (!TrySetFloat(key, value))
                throw new PreferencesWriteException(kWriteFailed);
        }

        public static void SetString(string key, string value)
        {
            if (!TrySetSetString(key, value))
                throw new PreferencesWriteException(kWriteFailed);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetFloat(string key, float defaultValue);

        public static float GetFloat(string key)
        {
            return GetFloat(key, 0.0f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetString(string key, string defaultValue);

        public static string GetString(string key)
        {
            return GetString(key, "");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasKey(string key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeleteKey(string key);
    }
}
