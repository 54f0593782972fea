using System;
using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    public sealed class GUILayoutUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Rect Internal_GetWindowRect(int windowID);

        // The window's rectangle; all zeros when no window has the id.
        internal static Rect GetWindowRect(int windowID)
        {
            return Internal_GetWindowRect(windowID);
        }

        internal static void Internal_MoveWindow(int windowID, Rect r)
        {
            INTERNAL_CALL_Internal_MoveWindow(windowID, ref r);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
    }
}
