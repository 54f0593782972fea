using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniCooking)]
public sealed class MiniCookingScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.47f, 0.6f, 1.0f));
    }
}
