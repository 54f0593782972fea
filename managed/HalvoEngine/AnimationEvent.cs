using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // The first field is the engine's event record; the second says whether this object owns it and its
    // finaliser frees it.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
#pragma warning disable 649 // written by the engine only
        internal IntPtr m_Ptr;
        internal int m_OwnsData;
#pragma warning restore 649

        ~AnimationEvent()
        {
            if (m_OwnsData != 0)
                Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Destroy();
    }
}
