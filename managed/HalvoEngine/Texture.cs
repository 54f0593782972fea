namespace HalvoEngine
{
    public class Texture : Object
    {
    }
}
