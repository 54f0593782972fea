using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniKitchen)]
public sealed class MiniKitchenScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.41f, 0.6f, 1.0f));
    }
}
