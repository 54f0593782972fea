using System.Runtime.InteropServices;

namespace HalvoEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Resolution
    {
        public int width;
        public int height;
        public int refreshRate;
    }
}
