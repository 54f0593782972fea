using System;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // A float curve owned by the engine; the first field is the engine's curve.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationCurve
    {
#pragma warning disable 649 // written by the engine only
        internal IntPtr m_Ptr;
#pragma warning restore 649
    }
}
