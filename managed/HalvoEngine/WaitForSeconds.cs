using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // The engine reads seconds when a coroutine yields this object.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WaitForSeconds
    {
        internal float seconds;

        public WaitForSeconds(float seconds)
        {
            this.seconds = seconds;
        }
    }
}
