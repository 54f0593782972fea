using HalvoEngine;

// A spreading tool without its tip: it would have nowhere to put its blobs.
[ContentResources]
public sealed class TiplessSpreaderResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject tool = s.Prefab("LeverSpread/Tipless", "Tipless");
        s.Add<BoxCollider>(tool);
        s.Add<InputDispatcher>(tool);
        LeverSpreadChecks.CheckSpreader(s, s.Add<ParentingDragItem>(tool));
    }
}
