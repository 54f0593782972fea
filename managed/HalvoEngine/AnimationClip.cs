namespace HalvoEngine
{
    // Curves that animate a game object's hierarchy over time.
    public class AnimationClip : Object
    {
    }
}
