using HalvoEngine;

[ContentScene(GameNames.Scenes.Serving)]
public sealed class ServingScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.85f, 0.7f, 0.55f, 1.0f));
    }
}
