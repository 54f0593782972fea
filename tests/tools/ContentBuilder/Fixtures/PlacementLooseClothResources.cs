using HalvoEngine;

// A placement scene whose cloth no character holds: its notifier would tell a character that never reacts.
[ContentResources]
public sealed class PlacementLooseClothResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = s.Root("LooseCloth");
        MiniPlacementScene.Parts(s, root);
        root.GetComponentsInChildren<ClearingTool>(true)[0].transform.parent = root.transform;
        MiniPlacementScene.Check(s, root);
    }
}
