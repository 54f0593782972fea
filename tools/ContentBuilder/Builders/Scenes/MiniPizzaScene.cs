using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniPizza)]
public sealed class MiniPizzaScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.35f, 0.6f, 1.0f));
    }
}
