using System;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // A style of the immediate-mode GUI; the first field is the engine's style record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
#pragma warning disable 649 // written by the engine only
        internal IntPtr m_Ptr;
#pragma warning restore 649

        // Called by name once the style's serialized fields have been read.
        public void Apply()
        {
        }
    }
}
