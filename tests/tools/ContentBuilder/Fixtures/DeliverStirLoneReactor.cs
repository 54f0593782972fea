using HalvoEngine;

// The deliver-and-stir scene with its reacting character moved away from the mover: it would never react.
[ContentScene(GameNames.GameTypes.MiniDeliverStir)]
public sealed class DeliverStirLoneReactor : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = DeliverStirParts.Build(s);
        ArrivalReactor reactor = root.GetComponentsInChildren<ArrivalReactor>(true)[0];
        reactor.transform.parent = root.GetComponentsInChildren<DeliverySequencer>(true)[0].transform;
        DeliverStirParts.Check(s, root);
    }
}
