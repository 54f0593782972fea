using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // The first field is the engine operation this object holds a reference to.
    [StructLayout(LayoutKind.Sequential)]
    public class AsyncOperation
    {
#pragma warning disable 649 // written by the engine only
        internal IntPtr m_Ptr;
#pragma warning restore 649

        // Hands this object's reference back to the engine.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalDestroy();

        // An object the engine never gave an operation has nothing to hand back; raising on the finaliser
        // thread would end the process.
        ~AsyncOperation()
        {
            if (m_Ptr != IntPtr.Zero)
                InternalDestroy();
        }
    }
}
