using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The partition colliders: gathering, welding and duplicate triangles.
    public static class TileColliders
    {
        static int[] Box(int b)
        {
            var box = new int[24];
            for (int i = 0; i < 24; ++i)
                box[i] = b + SpriteBoxTables.Plain[i];
            return box;
        }

        [Case]
        static void VertexComparison()
        {
            var a = new Vector3(1f, 2f, 3f);
            Check.Equal(0, ProceduralColliderMesh.CompareVertices(a, new Vector3(1.005f, 2f, 3f)), "0.005 apart on x");
            Check.Equal(-1, ProceduralColliderMesh.CompareVertices(a, new Vector3(1.02f, 2f, 3f)), "0.02 apart on x");
            Check.Equal(1, ProceduralColliderMesh.CompareVertices(new Vector3(1.02f, 2f, 3f), a), "and the other way");
            Check.Equal(-1, ProceduralColliderMesh.CompareVertices(a, new Vector3(1.005f, 2.5f, 0f)), "then y");
            Check.Equal(1, ProceduralColliderMesh.CompareVertices(a, new Vector3(1f, 2f, 2f)), "then z");

            int[] indices = {0, 1, 2, 1, 2, 3, 0, 2, 3};
            Vector3[] welded = ProceduralColliderMesh.WeldVertices(
                new[] {new Vector3(0f, 0f, 0f), new Vector3(0.005f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(1f, 1f, 0f)},
                ref indices);
            Check.Equal(3, welded.Length, "0.005 apart merge");
            Check.Equal(6, indices.Length, "the triangle welding made degenerate is dropped");
            int[] apart = {0, 1, 2, 1, 2, 3, 0, 2, 3};
            welded = ProceduralColliderMesh.WeldVertices(
                new[] {new Vector3(0f, 0f, 0f), new Vector3(0.02f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(1f, 1f, 0f)},
                ref apart);
            Check.Equal(4, welded.Length, "0.02 apart do not");
            Check.Equal(9, apart.Length, "no triangle dropped");
        }

        [Case]
        static void TouchingBoxesWeld()
        {
            var corners = new Vector3[16];
            SpriteBoxTables.Corners(new Vector3Box(new Vector3(0f, 0f, 0f), new Vector3(0.5f, 0.5f, 0.5f)), corners, 0);
            SpriteBoxTables.Corners(new Vector3Box(new Vector3(1f, 0f, 0f), new Vector3(0.5f, 0.5f, 0.5f)), corners, 8);
            var indices = new List<int>(Box(0));
            indices.AddRange(Box(8));
            int[] rewritten = indices.ToArray();
            Vector3[] welded = ProceduralColliderMesh.WeldVertices(corners, ref rewritten);
            Check.Equal(12, welded.Length, "16 corners give 12 vertices");
            Check.Equal(48, rewritten.Length, "no box triangle is degenerate");
            int[] reduced = ProceduralColliderMesh.RemoveDuplicateTriangles(rewritten);
            Check.Equal(42, reduced.Length, "the shared face's two triangles are kept once");
            foreach (int e in reduced)
                Check.That(e >= 0 && e < 12, "index in range: " + e);
        }

        [Case]
        static void DuplicateTriangles()
        {
            int[] same = {0, 1, 2, 2, 0, 1, 1, 0, 2, 2, 1, 0, 3, 4, 5};
            int[] reduced = ProceduralColliderMesh.RemoveDuplicateTriangles(same);
            Check.Equal(6, reduced.Length, "one of the four windings survives, beside the other triangle");
            var kept = new List<int>(reduced);
            Check.That(kept.Contains(3) && kept.Contains(4) && kept.Contains(5), "the distinct triangle stays");
            int[] first = {reduced[0], reduced[1], reduced[2]};
            System.Array.Sort(first);
            Check.Equal("[0,1,2]", TileFixtures.Show(first), "the survivor keeps its three vertices");
            Check.Equal(0, ProceduralColliderMesh.CompareTriangles(new[] {0, 1, 2, 0, 1, 2}, 0, 3), "equal keys");
            Check.That(ProceduralColliderMesh.CompareTriangles(new[] {0, 1, 2, 0, 1, 3}, 0, 3) < 0, "ordered keys");
        }

        // Near-equal vertices in chains break transitivity; the same input must always weld the same way,
        // without throwing, and a NaN coordinate never welds.
        [Case]
        static void WeldingIsRepeatable()
        {
            const int seed = 977;
            var random = new System.Random(seed);
            var vertices = new Vector3[600];
            for (int i = 0; i < vertices.Length; ++i)
                vertices[i] = new Vector3((float)random.Next(40) * 0.006f, (float)random.Next(3) * 0.006f, 0f);
            vertices[17] = new Vector3(float.NaN, 0f, 0f);
            vertices[18] = new Vector3(float.NaN, 0f, 0f);
            var indices = new int[600];
            for (int i = 0; i < indices.Length; ++i)
                indices[i] = random.Next(vertices.Length);
            Vector3[] firstWeld = null;
            int[] firstIndices = null;
            for (int run = 0; run < 4; ++run)
            {
                int[] copy = (int[])indices.Clone();
                Vector3[] welded = null;
                if (!Check.NoThrow(() => welded = ProceduralColliderMesh.WeldVertices((Vector3[])vertices.Clone(), ref copy),
                                   "seed " + seed + " run " + run))
                    return;
                if (firstWeld == null)
                {
                    firstWeld = welded;
                    firstIndices = copy;
                    continue;
                }
                Check.Equal(firstWeld.Length, welded.Length, "same vertex count, run " + run);
                Check.Equal(TileFixtures.Show(firstIndices), TileFixtures.Show(copy), "same indices, run " + run);
            }
            int nan = 0;
            foreach (Vector3 v in firstWeld)
                nan += float.IsNaN(v.x) ? 1 : 0;
            Check.Equal(2, nan, "both NaN vertices stay apart");
            foreach (int e in firstIndices)
                Check.That(e >= 0 && e < firstWeld.Length, "welded index in range");
        }

        static ProceduralColliderMesh MapOf(SpriteSheet2D sheet, params int[] tileRow)
        {
            ProceduralColliderMesh map = TileFixtures.Map("Collider Map", 32, 32, sheet);
            for (int x = 0; x < tileRow.Length; ++x)
                map.layers[0].SetTile(x, 0, tileRow[x]);
            return map;
        }

        [Case]
        static void PartitionColliders()
        {
            Material m = TileFixtures.Opaque();
            SpriteDefinition2D none = TileFixtures.Quad("none", m);
            none.colliderKind = ColliderKind2D.Disabled;
            SpriteSheet2D sheet = TileFixtures.Sheet(new[] {m}, TileFixtures.Quad("box", m), none,
                                                     TileFixtures.MeshShaped("tri", m));
            ProceduralColliderMesh map = MapOf(sheet, 0, 0);
            Host.StartCapture();
            map.ForceBuild();
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.Equal("", log, "the build logs nothing");
            SpriteChunk chunk = map.layers[0].GetChunk(0, 0);
            Check.NotNull(chunk.colliderMesh, "a collider mesh");
            Check.Equal(12, chunk.colliderMesh.vertices.Length, "two touching boxes weld to 12 vertices");
            Check.Equal(42, chunk.colliderMesh.triangles.Length, "their shared face once");
            MeshCollider meshCollider = chunk.chunkObject.GetComponent<MeshCollider>();
            Check.That(meshCollider != null && meshCollider.sharedMesh == chunk.colliderMesh, "given to the collider");

            // One mesh-shaped tile: 3 indices are used as they are.
            ProceduralColliderMesh single = MapOf(sheet, 2);
            single.ForceBuild();
            SpriteChunk one = single.layers[0].GetChunk(0, 0);
            Check.Equal(3, one.colliderMesh.vertices.Length, "no welding for one triangle");
            Check.Equal("[0,1,2]", TileFixtures.Show(one.colliderMesh.triangles), "its own winding");

            // Two coinciding triangles (6 indices) are used as they are: neither welded nor reduced.
            SpriteDefinition2D twice = TileFixtures.MeshShaped("twice", m);
            twice.colliderVertices = new[] {new Vector3(0f, 0f, 0f), new Vector3(0.001f, 0f, 0f), new Vector3(0f, 1f, 0f)};
            twice.colliderIndices = new[] {0, 1, 2, 2, 1, 0};
            ProceduralColliderMesh pair = MapOf(TileFixtures.Sheet(new[] {m}, twice), 0);
            pair.ForceBuild();
            Mesh pairMesh = pair.layers[0].GetChunk(0, 0).colliderMesh;
            Check.Equal(3, pairMesh.vertices.Length, "two triangles: no welding");
            Check.Equal("[0,1,2,2,1,0]", TileFixtures.Show(pairMesh.triangles), "two triangles: no reduction");

            // Only tiles without colliders: the partition loses its collider mesh and component.
            map.layers[0].SetTile(0, 0, 1);
            map.layers[0].SetTile(1, 0, 1);
            map.ForceBuild();
            Check.Null(chunk.colliderMesh, "no collider mesh");
            Check.Null(chunk.chunkObject.GetComponent<MeshCollider>(), "no mesh collider");

            // A prefab tile stands in for its shape.
            ProceduralColliderMesh prefabbed = MapOf(sheet, 0, 2);
            prefabbed.tileMapData.prefabs = new Object[] {new GameObject("Crate"), null, null};
            prefabbed.ForceBuild();
            SpriteChunk withPrefab = prefabbed.layers[0].GetChunk(0, 0);
            Check.Equal(3, withPrefab.colliderMesh.vertices.Length, "only the mesh tile's shape");

            // A layer without colliders builds none.
            ProceduralColliderMesh quiet = MapOf(sheet, 0, 0);
            quiet.tileMapData.GetLayerInfos();
            quiet.tileMapData.layerInfos[0].generateCollider = false;
            quiet.ForceBuild();
            Check.Null(quiet.layers[0].GetChunk(0, 0).colliderMesh, "generateCollider off");
        }
    }
}
