using System;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // A GUI event; the first field is the engine's event record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
#pragma warning disable 649 // written by the engine only
        internal IntPtr nativePtr;
#pragma warning restore 649

        static Event s_Current;

        public static Event current
        {
            get { return s_Current; }
            set { s_Current = value; }
        }

        // Called by name when the engine starts dispatching a new input event to the GUI.
        static void Internal_MakeMasterEventCurrent()
        {
        }
    }
}
