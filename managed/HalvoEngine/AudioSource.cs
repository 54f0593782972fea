namespace HalvoEngine
{
    // Plays audio clips on a game object.
    public class AudioSource : Behaviour
    {
    }
}
