using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniDeliverStir)]
public sealed class MiniDeliverStirScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.74f, 0.6f, 1.0f));
    }
}
