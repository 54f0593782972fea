using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniPizza)]
public sealed class MiniPizzaScene : ContentBuilder
{
    const int SpreadAreaCell = 59;

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.35f, 0.6f, 1.0f));
        // The spreading tool leaves up to 151 blobs 0.2 apart: the area holds a grid of that many and more.
        s.AtlasSprite(root, GameNames.Children.SpreadArea, SpreadAreaCell, new Vector3(0.0f, 0.5f, 0.1f),
                      new Vector2(3.6f, 3.6f), true);
    }
}
