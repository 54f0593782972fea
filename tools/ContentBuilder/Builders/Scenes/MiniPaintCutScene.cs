using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniPaintCut)]
public sealed class MiniPaintCutScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.4f, 0.38f, 0.6f, 1.0f));
    }
}
