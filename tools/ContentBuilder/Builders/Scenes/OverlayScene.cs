using HalvoEngine;

[ContentScene(GameNames.Scenes.Overlay)]
public sealed class OverlayScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.3f, 0.3f, 0.4f, 1.0f));
    }
}
