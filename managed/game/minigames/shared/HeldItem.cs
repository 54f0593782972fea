using HalvoEngine;

// What an item a character hands over shares: leaving the character's hand once, and following the pointer.
public static class HeldItem
{
    // The first character whose transform holds the item lets go of it: the item goes to the character's
    // parent and the character reacts. Answers whether the item is detached now.
    public static bool Detach(Transform item, bool detached)
    {
        if (detached)
            return true;
        foreach (CharacterAnimator character in (CharacterAnimator[])Object.FindObjectsOfType(typeof(CharacterAnimator)))
        {
            if (item.parent == character.transform)
            {
                item.parent = character.transform.parent;
                character.ReactAndHoldIdle();
                return true;
            }
        }
        return false;
    }

    public static Vector3 PointerInWorld()
    {
        return Camera.main.ScreenToWorldPoint(Input.mousePosition);
    }

    public static void Follow(Transform item)
    {
        Vector3 w = PointerInWorld();
        item.position = new Vector3(w.x, w.y, item.position.z);
    }
}
