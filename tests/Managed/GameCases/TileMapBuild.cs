using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The tile-map component: built objects, meshes, colours, queries and start-up.
    public static class TileMapBuild
    {
        static SpriteSheet2D QuadSheet(int quads, out Material[] materials)
        {
            materials = new Material[quads];
            var definitions = new SpriteDefinition2D[quads];
            for (int i = 0; i < quads; ++i)
            {
                materials[i] = TileFixtures.Opaque();
                materials[i].color = new Color(i * 0.25f, 0f, 0f, 1f);
                definitions[i] = TileFixtures.Quad("q" + i, materials[i]);
            }
            return TileFixtures.Sheet(materials, definitions);
        }

        static string Logged(System.Action action)
        {
            Host.StartCapture();
            action();
            string log = Host.TakeLog();
            Host.StopCapture();
            return log;
        }

        [Case]
        static void PartitionObjects()
        {
            Material[] materials;
            SpriteSheet2D sheet = QuadSheet(1, out materials);
            ProceduralColliderMesh map = TileFixtures.Map("Map", 128, 128, sheet);
            map.layers[0].SetTile(3, 4, 0);
            string log = Logged(map.ForceBuild);
            Check.Equal("", log, "a clean build logs nothing");
            Check.Equal(16, map.layers[0].chunkSet.chunks.Length, "default sizes give 16 partitions");
            Check.NotNull(map.renderData, "render data");
            Check.Equal("Map" + TileMapTexts.RenderDataSuffixText, map.renderData.name, "render data name");
            Transform layerObject = map.layers[0].layerObject.transform;
            Check.Equal(TileMapTexts.DefaultLayerNameText, layerObject.name, "layer object named after its info");
            Check.That(layerObject.parent == map.renderData.transform, "under the render data");
            Check.Equal(1, layerObject.childCount, "one partition object");
            Check.Equal(TileMapTexts.ChunkNamePrefixText + "0" + TileMapTexts.NameSeparatorText + "0",
                        layerObject.GetChild(0).name, "its name");
            SpriteChunk chunk = map.layers[0].GetChunk(0, 0);
            Check.That(!chunk.dirty, "flags cleared by the build");
            Check.Equal(4, chunk.renderMesh.vertexCount, "one quad");
            Check.Equal(new Vector3(3.5f, 4.5f, 0f), chunk.renderMesh.vertices[1], "tile (3, 4) upper-right corner");
            Check.That(map.buildKey >= 0 && map.buildKey < int.MaxValue, "build key in range");
            Check.Equal(sheet.versionKey, map.builtSheetKey, "sheet key stored");

            // A second build without changes leaves the mesh as it was.
            Mesh mesh = chunk.renderMesh;
            Vector3[] before = mesh.vertices;
            map.Build();
            Check.That(mesh == chunk.renderMesh, "the partition keeps its mesh");
            Check.Equal(before.Length, mesh.vertices.Length, "unchanged vertex count");
            Check.Equal(1, layerObject.childCount, "no second partition object");

            // A changed tile rebuilds only its partition.
            map.layers[0].SetTile(4, 4, 0);
            map.Build();
            Check.Equal(8, chunk.renderMesh.vertexCount, "the dirty partition is rebuilt");

            int key = map.buildKey;
            map.ClearRenderData();
            Check.Equal(key + 1, map.buildKey, "ClearRenderData moves the key on by one");
            Check.Equal(0, map.renderData.transform.childCount, "everything under the root is gone");
            Check.That(chunk.chunkObject == null, "the partition object compares equal to null");
            map.ForceBuild();
            Check.NotNull(map.layers[0].GetChunk(0, 0).chunkObject, "the next build makes it again");
        }

        [Case]
        static void BiasAndLayerDepths()
        {
            Material[] materials;
            SpriteSheet2D sheet = QuadSheet(1, out materials);
            ProceduralColliderMesh map = TileFixtures.Map("Depths", 128, 128, sheet);
            map.tileMapData.layerInfos = new List<TileLayerInfo>
            {
                new TileLayerInfo {name = "a", hash = 1}, new TileLayerInfo {name = "b", hash = 2},
                new TileLayerInfo {name = "c", hash = 3}
            };
            map.layers = null;
            map.ForceBuild();
            Check.Equal(3, map.layers.Length, "one layer per info");
            for (int i = 0; i < 3; ++i)
                map.layers[i].SetTile(40, 40, 0);
            map.layers[0].SetTile(32, 0, 0);
            map.layers[0].SetTile(0, 32, 0);
            map.ForceBuild();
            float[] zs = {0f, -0.1f, -0.2f};
            for (int i = 0; i < 3; ++i)
                Check.Near(zs[i], map.layers[i].layerObject.transform.localPosition.z, 1e-6, "layer " + i + " z");
            Check.Equal(1, map.layers[1].hash == 2 ? 1 : 0, "layers keep their hashes");
            Check.Equal(-0.000001f, map.layers[0].GetChunk(1, 0).chunkObject.transform.localPosition.z, "bias of (1, 0)");
            Check.Equal(-0.000004f, map.layers[0].GetChunk(0, 1).chunkObject.transform.localPosition.z, "bias of (0, 1)");
            Check.Equal(new Vector3(32f, 0f, -0.000001f), map.layers[0].GetChunk(1, 0).chunkObject.transform.localPosition,
                        "partition placed at its first tile");

            // A layer whose info goes is dropped; one that stays keeps its tiles.
            map.tileMapData.layerInfos.RemoveAt(0);
            map.ForceBuild();
            Check.Equal(2, map.layers.Length, "two layers left");
            Check.Equal(0, map.layers[0].GetTile(40, 40), "layer b kept");
            Check.Equal(-1, map.layers[0].GetTile(32, 0), "layer a's tiles went with it");
        }

        [Case]
        static void SubmeshesAndColours()
        {
            Material[] materials;
            SpriteSheet2D sheet = QuadSheet(3, out materials);
            ProceduralColliderMesh map = TileFixtures.Map("Materials", 32, 32, sheet);
            map.layers[0].SetTile(0, 0, 0);
            map.layers[0].SetTile(1, 0, 2);
            map.layers[0].SetTile(2, 0, 2);
            map.colorChannel = new ColorChannel(32, 32, 32, 32);
            map.colorChannel.SetColor(0, 0, new Color(1f, 0f, 0f, 1f));
            map.ForceBuild();
            SpriteChunk chunk = map.layers[0].GetChunk(0, 0);
            Check.Equal(2, chunk.renderMesh.subMeshCount, "materials 0 and 2 make two submeshes");
            Material[] shown = chunk.chunkObject.renderer.materials;
            Check.Equal(2, shown.Length, "two renderer materials");
            Check.Equal(0f, shown[0].color.r, "material 0 first");
            Check.Equal(0.5f, shown[1].color.r, "material 2 second");
            Check.Equal(6, chunk.renderMesh.GetTriangles(0).Length, "one quad of material 0");
            Check.Equal(12, chunk.renderMesh.GetTriangles(1).Length, "two quads of material 2");

            // The centre of tile (0, 0): red lower-left corner, white elsewhere.
            Color[] colours = chunk.renderMesh.colors;
            Vector3[] vertices = chunk.renderMesh.vertices;
            Check.Equal(new Color(1f, 0f, 0f, 1f), colours[2], "the lower-left vertex is red");
            Check.Equal(Color.white, colours[5], "tile (1, 0) is white");
            SpriteDefinition2D centred = TileFixtures.Quad("centre", materials[0]);
            centred.positions = new[] {new Vector3(0f, 0f, 0f), new Vector3(0.5f, 0f, 0f), new Vector3(0f, 0.5f, 0f)};
            centred.uvs = new Vector2[3];
            centred.indices = new[] {0, 1, 2};
            sheet.definitions = new[] {centred, sheet.definitions[1], sheet.definitions[2]};
            sheet.materialNumbersReady = false;
            map.ForceBuild();
            // The mesh keeps its colours as bytes.
            Color centre = map.layers[0].GetChunk(0, 0).renderMesh.colors[0];
            Check.Near(1f, centre.r, 1.0 / 255, "centre red");
            Check.Near(0.75f, centre.g, 1.0 / 255, "centre green");
            Check.Near(0.75f, centre.b, 1.0 / 255, "centre blue");
            Check.Near(1f, centre.a, 1.0 / 255, "centre alpha");
            Check.Equal(vertices.Length, 12, "three quads before");

            // Tiles start half a tile left of and below the quads' centres.
            map.tileMapData.tileOrigin = new Vector3(-0.5f, -0.5f, 0f);
            Color at = map.GetInterpolatedColorAtPosition(new Vector3(0f, 0f, 0f));
            Check.Near(0.75f, at.g, 1e-6, "the query at the tile's centre");
            Check.Equal(Color.white, map.GetInterpolatedColorAtPosition(new Vector3(-0.6f, 0.5f, 0f)),
                        "left of the map: the clear colour");
        }

        // A tile on a partition border reads the colours of its own partition.
        [Case]
        static void ColourQueryAtABorder()
        {
            Material[] materials;
            SpriteSheet2D sheet = QuadSheet(1, out materials);
            ProceduralColliderMesh map = TileFixtures.Map("Border", 64, 32, sheet);
            map.colorChannel = new ColorChannel(64, 32, 32, 32);
            map.colorChannel.SetColor(32, 0, Color.red);
            // Change only partition (1, 0)'s copy of the border vertex.
            map.colorChannel.GetChunk(1, 0).colors[0] = new Color32(0, 0, 255, 255);
            Color right = map.GetInterpolatedColorAtPosition(new Vector3(32f, 0f, 0f));
            Color left = map.GetInterpolatedColorAtPosition(new Vector3(31.999f, 0f, 0f));
            Check.Equal(new Color(0f, 0f, 1f, 1f), right, "tile 32 reads partition (1, 0)");
            Check.Near(1f, left.r, 0.01, "tile 31 reads partition (0, 0)");
        }

        [Case]
        static void PositionQueries()
        {
            Material[] materials;
            SpriteSheet2D sheet = QuadSheet(1, out materials);
            ProceduralColliderMesh map = TileFixtures.Map("Queries", 64, 64, sheet);
            map.tileMapData.tileOrigin = new Vector3(-0.5f, -0.5f, 0f);
            map.transform.position = new Vector3(10f, 0f, 0f);
            map.layers[0].SetTile(0, 0, 0);
            map.layers[0].SetTile(33, 2, 0);
            int x, y;
            Check.That(map.WorldToTile(new Vector3(10f, 0f, 0f), out x, out y) && x == 0 && y == 0, "tile 0");
            Check.That(!map.WorldToTile(new Vector3(9.2f, 0f, 0f), out x, out y), "half a tile left of the origin is outside");
            Check.Equal(-1, x, "floored to -1");
            Check.That(map.WorldToTile(new Vector3(43.4f, 2.1f, 0f), out x, out y) && x == 33 && y == 2, "tile (33, 2)");
            Check.Equal(new Vector3(42.5f, 1.5f, 0f), map.TileToWorld(33, 2), "TileToWorld");
            Check.Equal(0, map.GetTileAtPosition(new Vector3(43.4f, 2.1f, 0f), 0), "tile at a position");
            Check.Equal(-1, map.GetTileAtPosition(new Vector3(43.4f, 2.1f, 0f), -1), "layer -1");
            Check.Equal(-1, map.GetTileAtPosition(new Vector3(43.4f, 2.1f, 0f), 1), "layer beyond");
            Check.Equal(-1, map.GetTileAtPosition(new Vector3(9.2f, 0f, 0f), 0), "left of the map");
            Check.Equal(-1, map.GetTileAtPosition(new Vector3(float.NaN, 0f, 0f), 0), "NaN position");
            map.tileMapData.tileInfos = new[] {new TileInfo {tileName = "grass"}};
            Check.Equal("grass", map.GetTileInfoForTile(0).tileName, "tile info");
            Check.Null(map.GetTileInfoForTile(3), "no info");
            Check.Equal(Color.white, map.GetInterpolatedColorAtPosition(new Vector3(10f, 0f, 0f)), "no channel: white");
        }

        [Case]
        static void PrefabTiles()
        {
            Material[] materials;
            SpriteSheet2D sheet = QuadSheet(2, out materials);
            ProceduralColliderMesh map = TileFixtures.Map("Prefabs", 32, 32, sheet);
            var crate = new GameObject("Crate");
            map.tileMapData.prefabs = new Object[] {null, crate};
            map.layers[0].SetTile(0, 0, 0);
            map.layers[0].SetTile(2, 1, 1);
            map.Build(ProceduralColliderMesh.BuildEditMode | ProceduralColliderMesh.BuildForce);
            SpriteChunk chunk = map.layers[0].GetChunk(0, 0);
            Check.Equal(8, chunk.renderMesh.vertexCount, "edit mode draws the prefab tile");
            Check.Equal(0, chunk.chunkObject.transform.childCount, "and places no instance");
            map.ForceBuild();
            Check.Equal(4, chunk.renderMesh.vertexCount, "a run-time build leaves it out of the mesh");
            Check.Equal(1, chunk.chunkObject.transform.childCount, "one instance");
            Transform instance = chunk.chunkObject.transform.GetChild(0);
            Check.Equal("Crate" + TileMapTexts.NameSeparatorText + "1", instance.name, "named after the prefab, from 1");
            Check.Equal(new Vector3(2f, 1f, 0f), instance.localPosition, "at its tile");
            map.ForceBuild();
            Check.Equal(2, chunk.chunkObject.transform.childCount, "an earlier build's instance stays");
        }

        [Case]
        static void RefusedBuilds()
        {
            Material[] materials;
            SpriteSheet2D sheet = QuadSheet(1, out materials);
            ProceduralColliderMesh bare = TileFixtures.Map("Bare", 32, 32, null);
            bare.layers[0].SetTile(0, 0, 0);
            string log = Logged(bare.ForceBuild);
            Check.That(log.Contains(TileMapTexts.NoSheetText + "Bare"), "no sheet is reported: " + log);
            Check.Null(bare.renderData, "nothing built without a sheet");

            ProceduralColliderMesh noData = TileFixtures.Map("NoData", 32, 32, sheet);
            noData.tileMapData = null;
            Check.Equal("", Logged(noData.ForceBuild), "no data asset: silently nothing");
            Check.Null(noData.renderData, "nothing built");

            ProceduralColliderMesh zero = TileFixtures.Map("Zero", 32, 32, sheet);
            zero.partitionSizeX = 0;
            log = Logged(zero.ForceBuild);
            Check.That(log.Contains(TileMapTexts.BadSizeText + "Zero"), "a partition size of 0 is reported: " + log);
            Check.Null(zero.renderData, "nothing built");
            zero.partitionSizeX = 32;
            zero.height = -3;
            Check.That(Logged(zero.ForceBuild).Contains(TileMapTexts.BadSizeText), "a negative height too");

            // Ids outside the definitions are skipped.
            ProceduralColliderMesh odd = TileFixtures.Map("Odd", 32, 32, sheet);
            odd.layers[0].SetTile(0, 0, 7);
            odd.layers[0].SetTile(1, 0, 0);
            Check.Equal("", Logged(odd.ForceBuild), "unknown ids are skipped quietly");
            Check.Equal(4, odd.layers[0].GetChunk(0, 0).renderMesh.vertexCount, "only the known tile");
        }

        [Case]
        static void StartUpOnTheDevice()
        {
            Material[] materials;
            SpriteSheet2D sheet = QuadSheet(1, out materials);
            sheet.versionKey = 4;
            ProceduralColliderMesh eager = TileFixtures.Map("Eager", 32, 32, sheet);
            eager.SetBuildOnStart(true);
            eager.layers[0].SetTile(0, 0, 0);
            ProceduralColliderMesh stale = TileFixtures.Map("Stale", 32, 32, sheet);
            stale.layers[0].SetTile(0, 0, 0);
            ProceduralColliderMesh current = TileFixtures.Map("Current", 32, 32, sheet);
            current.builtSheetKey = 4;
            current.layers[0].SetTile(0, 0, 0);
            Stepper.Step(1);
            SteppedLogEntry[] log = Stepper.TakeLog();
            Check.Equal(8, (int)Application.platform, "the device platform");
            Check.Equal(1, Stepper.Count(log, TileMapTexts.RuntimeBuildText + "Eager" + TileMapTexts.RuntimeBuildTailText,
                                         LogType.Error), "a start-up build is reported");
            Check.NotNull(eager.renderData, "and still builds");
            Check.Equal(1, Stepper.Count(log, TileMapTexts.SheetChangedText + "Stale" + TileMapTexts.SheetChangedTailText,
                                         LogType.Error), "a changed sheet is reported");
            Check.Null(stale.renderData, "and not built");
            Check.Null(current.renderData, "an up-to-date map waits");
            Check.That(eager.UsesSpriteSheet(sheet) && !eager.UsesSpriteSheet(null), "UsesSpriteSheet");
        }

        // A map's layers, colours and data asset through the engine's write and read passes build the same
        // meshes as the original.
        [Case]
        static void StoredMapBuildsTheSame()
        {
            Material[] materials;
            SpriteSheet2D sheet = QuadSheet(2, out materials);
            ProceduralColliderMesh map = TileFixtures.Map("Stored", 64, 40, sheet);
            map.tileMapData.sortOrder = TileSortOrder.XDescendingYAscending;
            map.tileMapData.tileSize = new Vector3(0.5f, 0.25f, 0f);
            map.tileMapData.layerInfos = new List<TileLayerInfo> {new TileLayerInfo {name = "floor", hash = TileMapData.DefaultLayerHash, z = 0.3f}};
            for (int i = 0; i < 40; ++i)
                map.layers[0].SetTile((i * 7) % 64, (i * 5) % 40, i % 2);
            map.colorChannel = new ColorChannel(64, 40, 32, 32);
            map.colorChannel.SetColor(32, 32, new Color(0.2f, 0.4f, 0.6f, 1f));
            map.colorChannel.SetColor(3, 5, new Color(1f, 0f, 0f, 0.5f));

            var copy = (ProceduralColliderMesh)Object.Instantiate(map);
            copy.tileMapData = (TileMapData)Object.Instantiate(map.tileMapData);
            Check.That(copy.tileMapData != map.tileMapData && copy.layers != map.layers, "a stored copy");
            Check.Equal(TileSortOrder.XDescendingYAscending, copy.tileMapData.sortOrder, "sort order stored");
            Check.Equal("floor", copy.tileMapData.layerInfos[0].name, "layer info stored");
            map.ForceBuild();
            copy.ForceBuild();
            for (int cy = 0; cy < 2; ++cy)
            {
                for (int cx = 0; cx < 2; ++cx)
                {
                    SpriteChunk a = map.layers[0].GetChunk(cx, cy);
                    SpriteChunk b = copy.layers[0].GetChunk(cx, cy);
                    string where = "partition " + cx + ", " + cy;
                    Check.Equal(a.IsEmpty, b.IsEmpty, where + " tiles");
                    if (a.IsEmpty || b.IsEmpty)
                        continue;
                    Check.Equal(Join(a.renderMesh.vertices), Join(b.renderMesh.vertices), where + " vertices");
                    Check.Equal(Join(a.renderMesh.colors), Join(b.renderMesh.colors), where + " colours");
                    Check.Equal(TileFixtures.Show(a.renderMesh.triangles), TileFixtures.Show(b.renderMesh.triangles),
                                where + " triangles");
                    Check.Equal(Join(a.colliderMesh.vertices), Join(b.colliderMesh.vertices), where + " collider");
                    Check.Equal(a.chunkObject.transform.localPosition, b.chunkObject.transform.localPosition,
                                where + " placed");
                }
            }
        }

        static string Join<T>(T[] values)
        {
            var parts = new List<string>();
            foreach (T value in values)
                parts.Add(value.ToString());
            return string.Join(";", parts.ToArray());
        }
    }
}
