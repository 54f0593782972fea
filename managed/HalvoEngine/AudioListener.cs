namespace HalvoEngine
{
    // The ear of the scene's sound.
    public sealed class AudioListener : Behaviour
    {
    }
}
