using System;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // Four margins held in an engine record. An offset taken from a style keeps that style alive
    // through owner and never frees the record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
#pragma warning disable 649 // written by the engine only
        internal IntPtr nativePointer;
        readonly object owner;
#pragma warning restore 649
    }
}
