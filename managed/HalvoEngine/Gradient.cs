using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // The first field is the address of the engine's gradient record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Gradient
    {
#pragma warning disable 649 // written by the engine only
        internal IntPtr m_Ptr;
#pragma warning restore 649

        // Frees the engine's record; the field is cleared.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        ~Gradient()
        {
            Cleanup();
        }
    }
}
