using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoCases
{
    // Fonts as the case host makes them (tests/Managed/FontHostServices.cpp), destroyed after the class.
    public static class FontHost
    {
        // A dynamic font of that size on DejaVu Sans, its texture cleared at 256 x 256.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Font MakeDynamicFont(int size);

        // A bitmap font of size 12 whose table holds 'A' (advance 9) and 'B' (advance 10).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Font MakeBitmapFont();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TextureWidth(Font font);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TextureHeight(Font font);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyFonts();
    }
}
