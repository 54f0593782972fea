using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniDecorate)]
public sealed class MiniDecorateScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.50f, 0.6f, 1.0f));
    }
}
