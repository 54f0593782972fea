namespace HalvoEngine
{
    // Text drawn in screen space.
    public class GUIText : GUIElement
    {
    }
}
