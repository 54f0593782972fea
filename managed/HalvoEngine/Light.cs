namespace HalvoEngine
{
    // A light that shines on the scene.
    public class Light : Behaviour
    {
    }
}
