using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniLeverSpread)]
public sealed class MiniLeverSpreadScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.71f, 0.6f, 1.0f));
    }
}
