using HalvoEngine;

// The stir-and-serve game's prefab: the drop the dropped item lets fall.
[ContentResources]
public sealed class StirServePrefabs : ContentBuilder
{
    const int DropCell = 61;

    public override void Build(SceneBuild s)
    {
        GameObject drop = s.Prefab(GameNamesStirServe.Resources.Drop, GameNamesStirServe.Objects.Drop);
        s.AtlasSprite(drop, GameNames.Children.Body, DropCell, Vector3.zero, new Vector2(0.3f, 0.4f), false);
    }
}
