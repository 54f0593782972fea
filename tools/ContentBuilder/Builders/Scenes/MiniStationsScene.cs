using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniStations)]
public sealed class MiniStationsScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.56f, 0.6f, 1.0f));
    }
}
