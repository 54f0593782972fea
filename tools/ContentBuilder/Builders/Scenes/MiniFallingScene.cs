using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniFalling)]
public sealed class MiniFallingScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.68f, 0.6f, 1.0f));
    }
}
