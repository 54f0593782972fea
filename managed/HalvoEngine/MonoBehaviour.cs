namespace HalvoEngine
{
    // Base of every game script; the engine creates its engine object together with the managed one.
    public class MonoBehaviour : Behaviour
    {
    }
}
