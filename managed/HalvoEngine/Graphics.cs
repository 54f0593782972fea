using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Screen-space drawing of the immediate-mode GUI.
    public sealed class Graphics
    {
        // A null texture is reported by the engine and draws nothing; a null material takes the GUI's own.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void DrawTexture(ref InternalDrawTextureArguments arguments);
    }
}
