using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // One entry of the download cache's index.
    [StructLayout(LayoutKind.Sequential)]
    public struct CacheIndex
    {
        public string name;
        public int bytesUsed;
        public int expires;
    }
}
