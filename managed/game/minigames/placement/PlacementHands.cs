using HalvoEngine;

// What the tool and the items share: leaving the character that holds them, following the pointer, and
// the stored floor page that changes the game's details.
public static class PlacementHands
{
    public const int PageTwo = 2;

    // The first character whose transform holds the object lets go: the object goes to the character's
    // parent and the character reacts. Answers whether the object is detached now.
    public static bool Detach(Transform held, bool detached)
    {
        if (detached)
            return true;
        foreach (CharacterAnimator character in (CharacterAnimator[])Object.FindObjectsOfType(typeof(CharacterAnimator)))
        {
            if (held.parent == character.transform)
            {
                held.parent = character.transform.parent;
                character.ReactAndHoldIdle();
                return true;
            }
        }
        return false;
    }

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
