namespace HalvoEngine
{
    // Base of the components that draw a game object.
    public class Renderer : Component
    {
    }
}
