namespace HalvoEngine
{
    public sealed class Camera : Behaviour
    {
    }
}
