using HalvoEngine;

[ContentScene(GameNames.Scenes.Splash)]
public sealed class SplashScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.95f, 0.85f, 0.55f, 1.0f));
        // The scene's own script once the game has it; the build runs the game folder from then on.
        s.AddGameScript(root, "SplashLoader");
    }
}
