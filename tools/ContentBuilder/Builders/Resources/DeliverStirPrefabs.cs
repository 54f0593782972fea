using HalvoEngine;

// The deliver-and-stir game's prefab: what the delivery leaves behind, made at its own place in the
// delivery's view.
[ContentResources]
public sealed class DeliverStirPrefabs : ContentBuilder
{
    const int DeliveredCell = 46;
    public static readonly Vector3 DeliveredAt = new Vector3(0.0f, -0.4f, -1.5f);

    public override void Build(SceneBuild s)
    {
        GameObject delivered = s.Prefab(GameNamesDeliverStir.Resources.Delivered, GameNamesDeliverStir.Objects.Delivered);
        delivered.transform.localPosition = DeliveredAt;
        s.AtlasSprite(delivered, GameNames.Children.Body, DeliveredCell, Vector3.zero, new Vector2(1.2f, 1.0f), false);
    }
}
