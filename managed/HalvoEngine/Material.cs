namespace HalvoEngine
{
    public class Material : Object
    {
    }
}
