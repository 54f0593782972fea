using HalvoEngine;

// The clips animated 2D sprites play; a clip id is a position in clips.
public class SpriteClipLibrary2D : MonoBehaviour
{
    public SpriteAnimationClip2D[] clips;

    public int Count
    {
        get { return clips != null ? clips.Length : 0; }
    }

    // The first clip of that name, in array order; -1 when none is.
    public int FindClipIndex(string name)
    {
        int count = Count;
        for (int i = 0; i < count; ++i)
        {
            SpriteAnimationClip2D clip = clips[i];
            if (clip != null && string.Equals(clip.name, name, System.StringComparison.Ordinal))
                return i;
        }
        return -1;
    }
}
