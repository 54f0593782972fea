using HalvoEngine;

[ContentScene(GameNames.GameTypes.MiniLeverSpread)]
public sealed class MiniLeverSpreadScene : ContentBuilder
{
    const int SpreadAreaCell = 62;

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.71f, 0.6f, 1.0f));
        // The spreading tool leaves up to 41 blobs 0.8 apart: the area holds a grid of that many and more.
        s.AtlasSprite(root, GameNames.Children.SpreadArea, SpreadAreaCell, new Vector3(0.0f, 0.5f, 0.1f),
                      new Vector2(6.4f, 4.8f), true);
    }
}
