using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // Handle of a running coroutine, made only by the engine; the field is the engine's record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Coroutine
    {
#pragma warning disable 649 // written by the engine only
        internal IntPtr nativeCoroutine;
#pragma warning restore 649

        Coroutine()
        {
        }

        // Hands the handle's claim on the record back to the engine.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ReleaseCoroutine();

        ~Coroutine()
        {
            ReleaseCoroutine();
        }
    }
}
