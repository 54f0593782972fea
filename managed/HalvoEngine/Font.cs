using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // A font asset: its glyph table, the names of the faces a dynamic font renders from, its material, and
    // requests that put glyphs into its texture.
    public sealed class Font : Object
    {
        public delegate void FontTextureRebuildCallback();

        FontTextureRebuildCallback m_TextureRebuildCallback;

        // Runs once after the engine rebuilt or grew this font's texture; null for none.
        public FontTextureRebuildCallback textureRebuildCallback
        {
            get { return m_TextureRebuildCallback; }
            set { m_TextureRebuildCallback = value; }
        }

        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern string[] fontNames
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // A copy of the glyph table; setting it rebuilds the font's lookups.
        public extern CharacterInfo[] characterInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RequestCharactersInTexture(string characters, int size, FontStyle style);

        public void RequestCharactersInTexture(string characters, int size)
        {
            RequestCharactersInTexture(characters, size, FontStyle.Normal);
        }

        public void RequestCharactersInTexture(string characters)
        {
            RequestCharactersInTexture(characters, 0, FontStyle.Normal);
        }

        // False, with info untouched, when the character is not in the texture at that size and style.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size, FontStyle style);

        public bool GetCharacterInfo(char ch, out CharacterInfo info, int size)
        {
            return GetCharacterInfo(ch, out info, size, FontStyle.Normal);
        }

        public bool GetCharacterInfo(char ch, out CharacterInfo info)
        {
            return GetCharacterInfo(ch, out info, 0, FontStyle.Normal);
        }

        // Called by name when the engine has rebuilt this font's texture.
        void InvokeFontTextureRebuildCallback_Internal()
        {
            if (m_TextureRebuildCallback != null)
                m_TextureRebuildCallback();
        }
    }
}
