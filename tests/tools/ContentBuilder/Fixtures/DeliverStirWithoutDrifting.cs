using HalvoEngine;

// The deliver-and-stir scene with its drifting pieces taken out: a growth would find none of that kind.
[ContentScene(GameNames.GameTypes.MiniDeliverStir)]
public sealed class DeliverStirWithoutDrifting : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = DeliverStirParts.Build(s);
        foreach (DriftingPiece piece in root.GetComponentsInChildren<DriftingPiece>(true))
            Object.DestroyImmediate(piece);
        DeliverStirParts.Check(s, root);
    }
}
