namespace HalvoEngine
{
    public sealed class GUISkin : ScriptableObject
    {
    }
}
