namespace HalvoEngine
{
    // Plays legacy animation clips on a game object's hierarchy.
    public class Animation : Behaviour
    {
    }
}
