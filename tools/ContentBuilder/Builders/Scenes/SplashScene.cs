using HalvoEngine;

[ContentScene(GameNames.Scenes.Splash)]
public sealed class SplashScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.95f, 0.85f, 0.55f, 1.0f));
    }
}
