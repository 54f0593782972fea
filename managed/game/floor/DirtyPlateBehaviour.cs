using HalvoEngine;

// One plate place of the floor, on the chair of the same id; dirty once its chair's customer was served.
public class DirtyPlateBehaviour : MonoBehaviour
{
    // Some plate is held; the camera scroller pauses meanwhile.
    public static bool anyHeld;
    public static bool dirtyHeld;

    public int chairId;
    public bool dirty;

    public void SetDirty(bool value)
    {
        dirty = value;
    }

    public bool IsDirty()
    {
        return dirty;
    }

    public static bool IsAnyHeld()
    {
        return anyHeld;
    }

    public static bool IsDirtyHeld()
    {
        return dirtyHeld;
    }
}
