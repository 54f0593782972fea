using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniTwoPhase)]
public sealed class MiniTwoPhaseScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.77f, 0.6f, 1.0f));
    }
}
