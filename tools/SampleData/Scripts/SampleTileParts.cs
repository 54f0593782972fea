using HalvoEngine;

// The sample level's tile map and sprite batch (tools/SampleData/SampleTileParts.h): the data tool fills
// their stored fields through Fill; SampleGameParts builds them through Build on its first update.
public static class SampleTileParts
{
    const string MapName = "Tile Map";
    const string BatchName = "Sprite Batch";

    // Quads with corners bottom left, bottom right, top left, top right, wound clockwise seen from -z.
    static SpriteDefinition2D Quad(string name, float width, float height, Material material)
    {
        float hw = width * 0.5f;
        float hh = height * 0.5f;
        var d = new SpriteDefinition2D();
        d.name = name;
        d.material = material;
        d.positions = new[] {new Vector3(-hw, -hh, 0f), new Vector3(hw, -hh, 0f), new Vector3(-hw, hh, 0f), new Vector3(hw, hh, 0f)};
        d.uvs = new[] {new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f)};
        d.indices = new[] {0, 2, 3, 0, 3, 1};
        d.bounds = new[] {new Vector3(0f, 0f, 0f), new Vector3(width, height, 0f)};
        d.untrimmedBounds = d.bounds;
        d.colliderKind = ColliderKind2D.BoxShape;
        d.colliderVertices = new[] {new Vector3(0f, 0f, 0f), new Vector3(hw, hh, 0.1f)};
        return d;
    }

    // layout: sprite 0 width, height, sprite 1 width, height, tile size, version key, the record count,
    // each record's sprite id and position, then the 16 tile ids row by row from the bottom.
    public static bool Fill(SpriteSheet2D sheet, Material material, ProceduralMeshBase batch,
                            ProceduralColliderMesh map, TileMapData data, float[] layout)
    {
        if (sheet == null || batch == null || map == null || data == null || layout == null || layout.Length < 7)
            return false;
        sheet.materials = new[] {material};
        sheet.definitions = new[] {Quad("square", layout[0], layout[1], material), Quad("bar", layout[2], layout[3], material)};
        sheet.versionKey = (int)layout[5];
        int at = 6;
        int count = (int)layout[at++];
        var records = new BatchedSprite2D[count];
        for (int i = 0; i < count; ++i)
        {
            records[i] = new BatchedSprite2D();
            records[i].name = "sprite " + i;
            records[i].spriteId = (int)layout[at++];
            records[i].position = new Vector3(layout[at], layout[at + 1], layout[at + 2]);
            at += 3;
        }
        batch.batchedSprites = records;
        batch.spriteSheet = sheet;
        batch.dataVersion = ProceduralMeshBase.CurrentDataVersion;

        data.tileSize = new Vector3(layout[4], layout[4], 0f);
        data.tileOrigin = new Vector3(-layout[4] * 0.5f, -layout[4] * 0.5f, 0f);
        data.InitLayers();
        data.ResizeTileInfos(2);
        map.tileMapData = data;
        map.spriteSheet = sheet;
        map.width = 4;
        map.height = 4;
        map.recalculateNormals = true;
        map.builtSheetKey = sheet.versionKey;
        var layer = new TileLayer(TileMapData.DefaultLayerHash, 4, 4, map.partitionSizeX, map.partitionSizeY);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                layer.SetTile(x, y, (int)layout[at++]);
        layer.ClearDirty();
        map.layers = new[] {layer};
        map.colorChannel = new ColorChannel(4, 4, map.partitionSizeX, map.partitionSizeY);
        return at == layout.Length;
    }

    // The map's build, and normals for the batch's mesh (sprite meshes carry none; the sample's material
    // is lit).
    public static void Build()
    {
        GameObject mapObject = GameObject.Find(MapName);
        GameObject batchObject = GameObject.Find(BatchName);
        ProceduralColliderMesh map = mapObject != null ? mapObject.GetComponent<ProceduralColliderMesh>() : null;
        ProceduralMeshBase batch = batchObject != null ? batchObject.GetComponent<ProceduralMeshBase>() : null;
        if (map == null || batch == null)
            return;
        map.ForceBuild();
        if (batch.renderMesh != null)
            batch.renderMesh.RecalculateNormals();
        int partitions = 0;
        int vertices = 0;
        foreach (SpriteChunk chunk in map.layers[0].chunkSet.chunks)
        {
            if (chunk.renderMesh == null)
                continue;
            ++partitions;
            vertices += chunk.renderMesh.vertexCount;
        }
        int batchVertices = batch.renderMesh != null ? batch.renderMesh.vertexCount : 0;
        Debug.Log("SampleTileParts: map of " + partitions + " partition" + (partitions == 1 ? "" : "s") + " and " +
                  vertices + " vertices, batch of " + batchVertices + " vertices");
    }
}
