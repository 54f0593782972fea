namespace HalvoEngine
{
    // Base of the physics shapes.
    public class Collider : Component
    {
    }
}
