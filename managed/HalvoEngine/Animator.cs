using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // The skeletal animation component; scripts reach its name hash.
    public sealed class Animator : Behaviour
    {
        // The CRC-32 of the name's UTF-8 bytes; 0 for null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StringToHash(string name);
    }
}
