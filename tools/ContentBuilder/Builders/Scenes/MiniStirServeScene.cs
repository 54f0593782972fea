using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniStirServe)]
public sealed class MiniStirServeScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.59f, 0.6f, 1.0f));
    }
}
