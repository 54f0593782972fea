using System;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // The first field is the engine's event record; the second says whether this object owns it.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
#pragma warning disable 649 // written by the engine only
        internal IntPtr m_Ptr;
        internal int m_OwnsData;
#pragma warning restore 649
    }
}
