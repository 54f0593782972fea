using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // A component that can be switched off; a disabled behaviour receives no per-frame calls.
    public class Behaviour : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
