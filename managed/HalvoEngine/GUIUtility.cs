using System;

namespace HalvoEngine
{
    // Brackets every OnGUI call; the engine calls these by name.
    public sealed class GUIUtility
    {
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
        }

        internal static void EndGUI(int layoutType)
        {
        }

        // True when the exception only meant to leave the GUI code early.
        internal static bool EndGUIFromException(Exception exception)
        {
            return exception is ExitGUIException;
        }
    }
}
