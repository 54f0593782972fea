namespace HalvoEngine
{
    public class Behaviour : Component
    {
    }
}
