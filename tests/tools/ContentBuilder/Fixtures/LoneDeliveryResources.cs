using HalvoEngine;

// A final station's delivery set with one item: the station waits for exactly two deliveries, for ever.
[ContentResources]
public sealed class LoneDeliveryResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = s.Prefab("Stations/LoneDelivery", "LoneDelivery");
        GameObject container = s.AtlasSprite(root, GameNamesStations.Objects.DeliveryContainer, 35, Vector3.zero, new Vector2(3.0f, 2.0f), true);
        s.Add<DeliveryContainer>(container);
        foreach (string filling in new[] { GameNamesStations.Objects.FirstFilling, GameNamesStations.Objects.SecondFilling })
            s.Add<CompositeSpriteControl>(s.Child(root, filling, Vector3.zero));
        GameObject item = s.AtlasSprite(root, GameNamesStations.Objects.FirstItem, 31, new Vector3(0.0f, -3.0f, -1.0f), new Vector2(1.0f, 1.0f), true);
        s.Add<InputDispatcher>(item);
        s.Add<DeliveryItem>(item);
        MiniStationsScene.CheckDelivery(s, root);
    }
}
