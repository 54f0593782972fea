using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniSteps)]
public sealed class MiniStepsScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.53f, 0.6f, 1.0f));
    }
}
