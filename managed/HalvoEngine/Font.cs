namespace HalvoEngine
{
    public sealed class Font : Object
    {
        public delegate void FontTextureRebuildCallback();

        public FontTextureRebuildCallback textureRebuildCallback;

        // Called by name when the engine has rebuilt this font's texture.
        void InvokeFontTextureRebuildCallback_Internal()
        {
            if (textureRebuildCallback != null)
                textureRebuildCallback();
        }
    }
}
