namespace HalvoEngine
{
    public class Texture2D : Texture
    {
    }
}
