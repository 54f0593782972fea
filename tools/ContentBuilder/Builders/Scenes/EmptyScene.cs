using HalvoEngine;

[ContentScene(GameNames.Scenes.Empty)]
public sealed class EmptyScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.0f, 0.0f, 0.0f, 1.0f));
    }
}
