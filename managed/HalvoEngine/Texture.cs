using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // The base of every texture asset.
    public class Texture : Object
    {
        // The size of the texture's pixels (not of the power-of-two copy the device may hold).
        public virtual int width { get { return Internal_GetWidth(this); } }
        public virtual int height { get { return Internal_GetHeight(this); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetWidth(Texture t);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetHeight(Texture t);
    }
}
