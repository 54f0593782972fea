namespace HalvoEngine
{
    public sealed class GameObject : Object
    {
    }
}
