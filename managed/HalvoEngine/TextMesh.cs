using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Text shown in the scene through the game object's mesh renderer.
    public sealed class TextMesh : Component
    {
        // Setting the text it already shows does nothing.
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The text's font, else the built-in one it draws with.
        public extern Font font
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
