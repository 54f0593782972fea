namespace HalvoEngine
{
    // Script data without a game object.
    public class ScriptableObject : Object
    {
    }
}
