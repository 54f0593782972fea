using HalvoEngine;

// A pizza whose inner area is 2.0 x 2.0: about 100 blobs 0.2 apart, so the spreading tool would never fill.
[ContentResources]
public sealed class NarrowPizzaResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject area = s.Prefab("Pizza/Narrow", "Narrow");
        s.Add<BoxCollider>(area).size = new Vector3(2.0f, 2.0f, 0.2f);
        MiniPizzaScene.CheckInnerArea(s, area, 2.0f, MiniPizzaScene.PizzaSize);
    }
}
