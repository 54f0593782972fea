using HalvoEngine;

// A placement scene whose last crumb lies behind the cloth's reach: never hit, it stays, and the clearing
// never ends.
[ContentResources]
public sealed class PlacementCrumbAwayResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = s.Root("CrumbAway");
        MiniPlacementScene.Parts(s, root);
        Transform crumbs = root.transform.Find(GameNamesPlacement.Objects.ClearedHolder);
        Transform last = crumbs.GetChild(crumbs.childCount - 1);
        last.localPosition = last.localPosition + new Vector3(0.0f, 0.0f, 1.0f);
        MiniPlacementScene.Check(s, root);
    }
}
