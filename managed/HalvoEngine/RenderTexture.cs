namespace HalvoEngine
{
    public sealed class RenderTexture : Texture
    {
    }
}
