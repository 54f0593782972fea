using HalvoEngine;

// The drop a pot stage's pouring item lets fall.
public static class HandHeld
{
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
