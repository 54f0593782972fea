using HalvoEngine;

// What the tool and the items share: following the pointer (none without a camera), and the stored floor
// page that changes the game's details.
public static class PlacementHands
{
    public const int PageTwo = 2;

    public static Vector3 Pointer()
    {
        Camera view = Camera.main;
        return view != null ? view.ScreenToWorldPoint(Input.mousePosition) : Vector3.zero;
    }

    public static void Follow(Transform moved, Vector3 w)
    {
        moved.position = new Vector3(w.x, w.y, moved.position.z);
    }

    public static bool CameFromPageTwo()
    {
        return GameSaveFile.Create().ReadStoredNumber() == PageTwo;
    }

    public static SoundBehavior FindSound()
    {
        return (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }
}
