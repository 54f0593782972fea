using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniChocolate)]
public sealed class MiniChocolateScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.44f, 0.6f, 1.0f));
    }
}
