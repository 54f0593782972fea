using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // What scripts learn of the device they run on.
    public sealed class SystemInfo
    {
        public static extern string deviceName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string deviceModel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
