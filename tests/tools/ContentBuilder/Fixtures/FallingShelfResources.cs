using HalvoEngine;

// A falling scene with a shelf in the items' plane: an item lying on it would never reach the ground.
[ContentResources]
public sealed class FallingShelfResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = s.Root("Shelf");
        MiniFallingScene.Parts(s, root, s.Add<Camera>(s.Child(root, "View")));
        s.Add<BoxCollider>(s.Child(root, "Shelf", new Vector3(0.0f, 0.0f, -0.5f))).size = new Vector3(2.0f, 0.2f, 0.2f);
        MiniFallingScene.Check(s, root);
    }
}
