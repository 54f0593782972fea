// The tile map's and the sprite batch's own texts, one place for each.
public static class TileMapTexts
{
    public const string DefaultLayerNameText = "Layer 0";
    public const string UnknownSortOrderText = "Tile map: unknown tile sort order, visiting x and y ascending";
    public const string RenderDataSuffixText = " render data";
    public const string ChunkNamePrefixText = "Chunk ";
    public const string NameSeparatorText = "_";
    public const string RuntimeBuildText = "Tile map ";
    public const string RuntimeBuildTailText = " is built at start-up on the device; store it built instead";
    public const string SheetChangedText = "Tile map ";
    public const string SheetChangedTailText =
        " was built from an older state of its sprite sheet and is not rebuilt on the device; rebuild and store it";
    public const string NoSheetText = "Tile map: there is no sprite sheet to build from, nothing built: ";
    public const string BadSizeText = "Tile map: map and partition sizes must be at least 1, nothing built: ";
    public const string TileOutsideText = "Tile map: tile outside the map, not set: ";
    public const string VertexOutsideText = "Tile map: colour vertex outside the map, not set: ";
    public const string BatchSpriteIdText = "Sprite batch: sprites with ids outside the sheet are left out, the first: ";
    public const string BatchTooManyVerticesText =
        "Sprite batch: more than 65000 vertices in one mesh, nothing built: ";
    public const string BatchColliderTooManyVerticesText =
        "Sprite batch: more than 65000 collider vertices in one mesh, no collider built: ";
}
