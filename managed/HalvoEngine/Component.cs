namespace HalvoEngine
{
    public class Component : Object
    {
    }
}
