using HalvoEngine;

[ContentScene(GameNames.Scenes.Loader)]
public sealed class LoaderScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.2f, 0.2f, 0.25f, 1.0f));
    }
}
