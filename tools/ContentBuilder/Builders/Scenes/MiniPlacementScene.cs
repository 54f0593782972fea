using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniPlacement)]
public sealed class MiniPlacementScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.65f, 0.6f, 1.0f));
    }
}
