namespace HalvoEngine
{
    // Puts a game object under the physics simulation.
    public class Rigidbody : Component
    {
    }
}
