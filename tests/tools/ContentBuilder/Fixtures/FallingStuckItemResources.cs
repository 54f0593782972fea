using HalvoEngine;

// A falling scene whose first item has a kinematic body: it would hang for good and the group never empty.
[ContentResources]
public sealed class FallingStuckItemResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = s.Root("StuckItem");
        MiniFallingScene.Parts(s, root, s.Add<Camera>(s.Child(root, "View")));
        Transform items = root.transform.Find(GameNames.Children.FallingItems);
        items.Find(GameNames.Children.FallingItemPrefix + 1).GetComponent<Rigidbody>().isKinematic = true;
        MiniFallingScene.Check(s, root);
    }
}
