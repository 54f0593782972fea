using System;
using System.Runtime.CompilerServices;

namespace HalvoBorderTests
{
    // Each wrapper calls a native the test registers and hands back what it returned, or the
    // exception it left pending.
    public static class StringBorder
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string RoundTrip(string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Raise(int kind, int length);

        public static object RoundTripCatching(string text)
        {
            try
            {
                return RoundTrip(text);
            }
            catch (Exception e)
            {
                return e;
            }
        }

        // Also shows that no managed code runs between the native's return and the throw.
        public static object RaiseCatching(int kind, int length)
        {
            int result = -1;
            try
            {
                result = Raise(kind, length);
            }
            catch (Exception e)
            {
                return e;
            }
            return result;
        }

        public static string LoneSurrogate()
        {
            return "ab" + (char)0xD800 + "cd";
        }

        public static string Repeat(char c, int count)
        {
            return new string(c, count);
        }
    }
}
