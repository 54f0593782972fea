namespace HalvoEngine
{
    // Base of the scene's screen-space GUI elements.
    public class GUIElement : Behaviour
    {
    }
}
