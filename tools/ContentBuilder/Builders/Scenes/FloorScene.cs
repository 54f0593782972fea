using HalvoEngine;

[ContentScene(GameNames.Scenes.Floor)]
public sealed class FloorScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.55f, 0.75f, 0.55f, 1.0f));
    }
}
