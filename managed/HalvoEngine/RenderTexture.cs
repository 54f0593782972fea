using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // A texture the engine renders into.
    public sealed class RenderTexture : Texture
    {
        // The size it is described with, whether or not its surfaces exist yet.
        public override int width { get { return Internal_GetWidth(this); } }
        public override int height { get { return Internal_GetHeight(this); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetWidth(RenderTexture mono);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetHeight(RenderTexture mono);
    }
}
