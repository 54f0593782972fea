using HalvoEngine;

// What the lever-and-spread game's spread phase needs of its content to finish, shared by its scene's builder
// and any other that holds a spreading tool or area.
public static class LeverSpreadChecks
{
    // The tool fills at more than 40 blobs, each 0.8 from the others: the area's bounds must hold a grid of
    // that many.
    public static void CheckSpreadArea(SceneBuild s, GameObject area)
    {
        BoxCollider box = area.GetComponent<BoxCollider>();
        if (box == null || area.GetComponent<SpreadArea>() == null)
            throw new ContentBuildException(s.Name + ": the spread area \"" + area.name + "\" needs its collider and its script");
        Vector3 scale = area.transform.lossyScale;
        float width = box.size.x * Mathf.Abs(scale.x);
        float height = box.size.y * Mathf.Abs(scale.y);
        int holds = ((int)(width / ParentingDragItem.BlobSpacing) + 1) * ((int)(height / ParentingDragItem.BlobSpacing) + 1);
        if (holds <= ParentingDragItem.FullAbove)
            throw new ContentBuildException(s.Name + ": the spread area \"" + area.name + "\" holds " + holds + " blobs " +
                                            ParentingDragItem.BlobSpacing + " apart, the tool needs " +
                                            (ParentingDragItem.FullAbove + 1));
    }

    // The tool leaves copies of its blob at its tip, is pressed through its collider and animates when taken.
    public static void CheckSpreader(SceneBuild s, ParentingDragItem tool)
    {
        if (tool.transform.FindChild(GameNamesLeverSpread.Children.Tip) == null)
            throw new ContentBuildException(s.Name + ": the spreading tool \"" + tool.name + "\" has no " +
                                            GameNamesLeverSpread.Children.Tip + " child");
        if (tool.prefab == null || tool.GetComponent<Collider>() == null || tool.GetComponent<InputDispatcher>() == null ||
            tool.GetComponent<SpriteControl>() == null)
            throw new ContentBuildException(s.Name + ": the spreading tool \"" + tool.name + "\" lacks its blob, its collider, " +
                                            "its dispatcher or its sprite");
    }

    // The tool is handed over only by the first character found, the first in the scene.
    public static void CheckFirstCharacter(SceneBuild s, GameObject root, ParentingDragItem tool)
    {
        CharacterAnimator[] characters = root.GetComponentsInChildren<CharacterAnimator>(true);
        if (characters.Length == 0 || tool.transform.parent != characters[0].transform)
            throw new ContentBuildException(s.Name + ": the spreading tool is not in the first character's hand");
    }
}
