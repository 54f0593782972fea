using System;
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
    }
}
