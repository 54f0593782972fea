namespace HalvoEngine
{
    // A texture drawn in screen space.
    public class GUITexture : GUIElement
    {
    }
}
