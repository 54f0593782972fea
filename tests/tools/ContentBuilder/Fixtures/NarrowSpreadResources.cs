using HalvoEngine;

// A spread area of 2.5 x 2.5: 16 blobs 0.8 apart at most, so the spreading tool would never fill.
[ContentResources]
public sealed class NarrowSpreadResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject area = s.Prefab("LeverSpread/Narrow", "Narrow");
        s.Add<BoxCollider>(area).size = new Vector3(2.5f, 2.5f, 0.2f);
        s.Add<SpreadArea>(area);
        LeverSpreadChecks.CheckSpreadArea(s, area);
    }
}
