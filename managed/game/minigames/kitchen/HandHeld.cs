using HalvoEngine;

// What the pot stage's hand-held items share: leaving the character's hand, following the pointer, and the
// drop a pouring item lets fall.
public static class HandHeld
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

    public static void Follow(Transform item)
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        item.position = new Vector3(w.x, w.y, item.position.z);
    }

    // A copy of the drop at the spout, falling by 3 in half a second; the item hears the completion.
    public static GameObject Drop(GameObject dropPrefab, Transform spout, GameObject item, string completion)
    {
        var drop = (GameObject)Object.Instantiate(dropPrefab, spout.position, dropPrefab.transform.rotation);
        PropertyTween.StartAmountTween(drop, PropertyTween.MakeArgs(
            "amount", new Vector3(0.0f, -DropIngredient.DropFall, 0.0f), "duration", DropIngredient.DropSeconds,
            "easing", PropertyTween.EaseKind.CubicIn, "onend", completion, "onendtarget", item));
        return drop;
    }
}
