using HalvoEngine;

// What the two-phase game's dragged items share: the pointer's world point, following it, planar distances to
// named targets and the first press that takes an item out of a character's hands.
public static class TwoPhaseDragging
{
    public static Vector3 PointerWorld()
    {
        return Camera.main.ScreenToWorldPoint(Input.mousePosition);
    }

    // The item's x and y to the pointer's plus the offset; its own z stays.
    public static void Follow(Transform item, Vector3 offset)
    {
        Vector3 w = PointerWorld();
        item.position = new Vector3(w.x, w.y, item.position.z) + offset;
    }

    // The press's offset between the item and the pointer, without depth.
    public static Vector3 GrabOffset(Transform item)
    {
        Vector3 p = item.position;
        Vector3 w = PointerWorld();
        return p - new Vector3(w.x, w.y, p.z);
    }

    // Distance in the item's plane: the target is taken at the item's depth.
    public static float PlanarDistance(Vector3 item, Vector3 target)
    {
        return Vector3.Distance(item, new Vector3(target.x, target.y, item.z));
    }

    public static bool IsNear(GameObject item, string targetName, float radius)
    {
        GameObject target = GameObject.Find(targetName);
        return PlanarDistance(item.transform.position, target.transform.position) < radius;
    }

    // The first character whose transform is the item's grandparent lets go: the item moves up to the
    // character's parent and the character reacts, holding its idle. Answers whether one did.
    public static bool DetachFromCharacter(Transform item)
    {
        Transform parent = item.parent;
        Transform grandparent = parent != null ? parent.parent : null;
        if (grandparent == null)
            return false;
        foreach (CharacterAnimator character in (CharacterAnimator[])Object.FindObjectsOfType(typeof(CharacterAnimator)))
        {
            if (grandparent == character.transform)
            {
                item.parent = character.transform.parent;
                character.ReactAndHoldIdle();
                return true;
            }
        }
        return false;
    }

    // That many levels up, stopping at the top (a missing ancestor is the scene's root).
    public static Transform Ancestor(Transform item, int levels)
    {
        Transform at = item;
        for (int i = 0; i < levels && at != null; ++i)
            at = at.parent;
        return at;
    }
}
