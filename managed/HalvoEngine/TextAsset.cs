using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // An asset of text or raw bytes.
    public class TextAsset : Object
    {
        // The contents read as UTF-8, up to the first zero byte.
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // A new copy of every byte.
        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
