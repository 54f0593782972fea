using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Text drawn in screen space.
    public sealed class GUIText : GUIElement
    {
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The text's own copy of its material (the built-in font material when it has none); the text
        // draws with that copy from then on.
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
