using System;
using HalvoEngine;

namespace HalvoBench
{
    // The managed halves of the tile-map and sprite-batch benchmarks, each with the raw loop that writes the
    // same arrays into the same meshes.
    public static class TileLoops
    {
        static ProceduralColliderMesh map;
        static ProceduralMeshBase batch;
        static Vector3[] rawVertices;
        static Vector2[] rawUvs;
        static Color[] rawColors;
        static int[] rawIndices;
        static Vector3[] mapVertices;
        static Vector2[] mapUvs;
        static Color[] mapColors;
        static int[] mapIndices;

        static Vector3[] weldCorners;
        static int[] weldIndices;
        static float[] sortKeys;
        static float[] sortScratch;

        // A unit quad centred on its origin (corners bottom left, bottom right, top left, top right).
        static SpriteSheet2D Sheet(ColliderKind2D collider)
        {
            var sheet = new GameObject("Bench Sheet").AddComponent<SpriteSheet2D>();
            var d = new SpriteDefinition2D();
            d.name = "quad";
            d.positions = new[]
            {
                new Vector3(-0.5f, -0.5f, 0f), new Vector3(0.5f, -0.5f, 0f), new Vector3(-0.5f, 0.5f, 0f),
                new Vector3(0.5f, 0.5f, 0f)
            };
            d.uvs = new[] {new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f)};
            d.indices = new[] {0, 2, 3, 0, 3, 1};
            d.bounds = new[] {new Vector3(0f, 0f, 0f), new Vector3(1f, 1f, 0f)};
            d.colliderKind = collider;
            d.colliderVertices = new[] {new Vector3(0f, 0f, 0f), new Vector3(0.5f, 0.5f, 0.5f)};
            sheet.definitions = new[] {d};
            sheet.materials = new Material[1];
            // No material to number: the one definition keeps number 0.
            sheet.materialNumbersReady = true;
            return sheet;
        }

        // A 128 x 128 map of four-vertex tiles in 32 x 32 partitions; answers the partitions built.
        public static int SetUpMap(TileMapData data)
        {
            map = new GameObject("Bench Map").AddComponent<ProceduralColliderMesh>();
            map.spriteSheet = Sheet(ColliderKind2D.Disabled);
            data.tileSize = new Vector3(1f, 1f, 0f);
            map.tileMapData = data;
            map.layers = new[] {new TileLayer(TileMapData.DefaultLayerHash, 128, 128, 32, 32)};
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x)
                    map.layers[0].SetTile(x, y, 0);
            BuildMap();
            mapVertices = new Vector3[32 * 32 * 4];
            mapUvs = new Vector2[mapVertices.Length];
            mapColors = new Color[mapVertices.Length];
            mapIndices = new int[32 * 32 * 6];
            int built = 0;
            foreach (SpriteChunk chunk in map.layers[0].chunkSet.chunks)
                built += chunk.renderMesh != null && chunk.renderMesh.vertexCount == mapVertices.Length ? 1 : 0;
            return built;
        }

        public static void BuildMap()
        {
            map.Build(ProceduralColliderMesh.BuildEditMode | ProceduralColliderMesh.BuildForce);
        }

        public static void RawMap()
        {
            SpriteDefinition2D d = map.spriteSheet.definitions[0];
            Color white = Color.white;
            foreach (SpriteChunk chunk in map.layers[0].chunkSet.chunks)
            {
                int v = 0;
                int t = 0;
                for (int ly = 0; ly < 32; ++ly)
                {
                    for (int lx = 0; lx < 32; ++lx)
                    {
                        var origin = new Vector3(lx, ly, 0f);
                        for (int e = 0; e < 6; ++e)
                            mapIndices[t++] = v + d.indices[e];
                        for (int k = 0; k < 4; ++k)
                        {
                            mapVertices[v] = origin + d.positions[k];
                            mapUvs[v] = d.uvs[k];
                            mapColors[v] = white;
                            ++v;
                        }
                    }
                }
                Mesh mesh = chunk.renderMesh;
                mesh.Clear();
                mesh.vertices = mapVertices;
                mesh.uv = mapUvs;
                mesh.colors = mapColors;
                mesh.subMeshCount = 1;
                mesh.SetTriangles(mapIndices, 0);
                mesh.RecalculateBounds();
            }
        }

        // tiles x tiles unit boxes side by side, as a partition's collider gathers them.
        public static int SetUpWeld(int tiles)
        {
            weldCorners = new Vector3[tiles * tiles * 8];
            weldIndices = new int[tiles * tiles * 24];
            int b = 0;
            int t = 0;
            for (int y = 0; y < tiles; ++y)
            {
                for (int x = 0; x < tiles; ++x)
                {
                    SpriteBoxTables.Corners(new Vector3Box(new Vector3(x, y, 0f), new Vector3(0.5f, 0.5f, 0.5f)),
                                            weldCorners, b);
                    foreach (int e in SpriteBoxTables.Plain)
                        weldIndices[t++] = b + e;
                    b += 8;
                }
            }
            sortKeys = new float[weldCorners.Length];
            sortScratch = new float[weldCorners.Length];
            var random = new System.Random(12);
            for (int i = 0; i < sortKeys.Length; ++i)
                sortKeys[i] = weldCorners[(i * 7919) % weldCorners.Length].x + (float)random.NextDouble() * 0.001f;
            return weldCorners.Length;
        }

        // Answers the triangles left.
        public static int Weld()
        {
            int[] indices = (int[])weldIndices.Clone();
            ProceduralColliderMesh.WeldVertices(weldCorners, ref indices);
            return ProceduralColliderMesh.RemoveDuplicateTriangles(indices).Length / 3;
        }

        public static int SortBaseline()
        {
            Array.Copy(sortKeys, sortScratch, sortKeys.Length);
            Array.Sort(sortScratch);
            int sum = 0;
            foreach (int e in weldIndices)
                sum += e;
            return sum + (int)sortScratch[0];
        }

        // A batch of count one-quad records; answers its vertex count.
        public static int SetUpBatch(int count)
        {
            var holder = new GameObject("Bench Batch");
            holder.AddComponent<MeshFilter>();
            holder.AddComponent("MeshRenderer");
            batch = holder.AddComponent<ProceduralMeshBase>();
            batch.spriteSheet = Sheet(ColliderKind2D.Disabled);
            batch.renderMesh = new Mesh();
            batch.dataVersion = ProceduralMeshBase.CurrentDataVersion;
            var records = new BatchedSprite2D[count];
            for (int i = 0; i < count; ++i)
            {
                records[i] = new BatchedSprite2D();
                records[i].position = new Vector3(i % 100, i / 100, 0f);
                records[i].rotation = Quaternion.Euler(0f, 0f, i % 360);
                records[i].color = new Color(1f, 0.5f, 0.25f, 1f);
            }
            batch.batchedSprites = records;
            batch.Build();
            rawVertices = new Vector3[count * 4];
            rawUvs = new Vector2[rawVertices.Length];
            rawColors = new Color[rawVertices.Length];
            rawIndices = new int[count * 6];
            return batch.renderMesh.vertexCount;
        }

        public static void BuildBatch()
        {
            batch.Build();
        }

        public static void RawBatch()
        {
            SpriteDefinition2D d = batch.spriteSheet.definitions[0];
            Vector3 batchScale = batch.batchScale;
            int v = 0;
            int t = 0;
            foreach (BatchedSprite2D r in batch.batchedSprites)
            {
                for (int e = 0; e < 6; ++e)
                    rawIndices[t++] = v + d.indices[e];
                for (int k = 0; k < 4; ++k)
                {
                    Vector3 q = r.rotation * Vector3.Scale(d.positions[k], r.scale) + r.position;
                    rawVertices[v] = Vector3.Scale(q, batchScale);
                    rawUvs[v] = d.uvs[k];
                    rawColors[v] = r.color;
                    ++v;
                }
            }
            Mesh mesh = batch.renderMesh;
            mesh.Clear();
            mesh.vertices = rawVertices;
            mesh.uv = rawUvs;
            mesh.colors = rawColors;
            mesh.subMeshCount = 1;
            mesh.SetTriangles(rawIndices, 0);
            mesh.RecalculateBounds();
        }
    }
}
