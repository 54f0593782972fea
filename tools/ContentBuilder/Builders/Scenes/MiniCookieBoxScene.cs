using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniCookieBox)]
public sealed class MiniCookieBoxScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.62f, 0.6f, 1.0f));
    }
}
