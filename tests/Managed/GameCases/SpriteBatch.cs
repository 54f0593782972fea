using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The static sprite batch: submesh runs, queue order, colours, colliders and stored batches.
    public static class SpriteBatch
    {
        static string Logged(System.Action action)
        {
            Host.StartCapture();
            action();
            string log = Host.TakeLog();
            Host.StopCapture();
            return log;
        }

        [Case]
        static void MaterialRunsAndQueues()
        {
            Material a = TileFixtures.Opaque();
            Material b = TileFixtures.Opaque();
            Material glass = new Material(TileFixtures.TransparentShader);
            Check.Equal(2000, a.renderQueue, "opaque queue");
            Check.Equal(3000, glass.renderQueue, "transparent queue");
            a.color = new Color(0.25f, 0f, 0f, 1f);
            b.color = new Color(0.5f, 0f, 0f, 1f);
            SpriteSheet2D sheet = TileFixtures.Sheet(new[] {a, b, glass}, TileFixtures.Quad("a", a),
                                                     TileFixtures.Quad("b", b), TileFixtures.Quad("glass", glass));
            BatchedSprite2D first = TileFixtures.Record(0, new Vector3(0f, 0f, 0f));
            BatchedSprite2D window = TileFixtures.Record(2, new Vector3(5f, 0f, 0f));
            BatchedSprite2D second = TileFixtures.Record(1, new Vector3(1f, 0f, 0f));
            BatchedSprite2D third = TileFixtures.Record(0, new Vector3(2f, 0f, 0f));
            ProceduralMeshBase batch = TileFixtures.Batch("Batch", sheet, window, first, second, third);
            Check.Equal("", Logged(batch.Build), "a clean build logs nothing");
            Check.That(batch.batchedSprites[0] == first && batch.batchedSprites[1] == second &&
                           batch.batchedSprites[2] == third && batch.batchedSprites[3] == window,
                       "the queue-3000 record moves behind, each group in its order");
            Mesh mesh = batch.renderMesh;
            Check.Equal(4, mesh.subMeshCount, "runs A, B, A, then the glass");
            Material[] shown = batch.renderer.materials;
            Check.Equal(4, shown.Length, "four renderer materials");
            Check.Equal("0.25 0.5 0.25", shown[0].color.r + " " + shown[1].color.r + " " + shown[2].color.r,
                        "materials A, B, A");
            Check.Equal(16, mesh.vertexCount, "four quads");
            Check.Equal("[4,7,5,6,7,4]", TileFixtures.Show(mesh.GetTriangles(1)), "the second run's indices");
            Check.Equal(new Vector3(0.5f, 0.5f, 0f), mesh.vertices[1], "first record's corner");
            Check.Equal(new Vector3(1.5f, 0.5f, 0f), mesh.vertices[5], "second record's corner");
            Check.That(batch.UsesSpriteSheet(sheet) && !batch.UsesSpriteSheet(null), "UsesSpriteSheet");
        }

        [Case]
        static void ColoursAndPlacement()
        {
            Material m = TileFixtures.Opaque();
            SpriteSheet2D sheet = TileFixtures.Sheet(new[] {m}, TileFixtures.Quad("a", m));
            sheet.premultipliedAlpha = true;
            BatchedSprite2D record = TileFixtures.Record(0, new Vector3(3f, 0f, 0f));
            record.color = new Color(1f, 0.5f, 0f, 0.5f);
            record.rotation = Quaternion.Euler(0f, 0f, 90f);
            record.scale = new Vector3(2f, 1f, 1f);
            ProceduralMeshBase batch = TileFixtures.Batch("Colours", sheet, record);
            batch.batchScale = new Vector3(1f, 2f, 1f);
            batch.dataVersion = 1;
            batch.Build();
            Color c = batch.renderMesh.colors[0];
            Check.Near(0.5f, c.r, 1.0 / 255, "premultiplied red");
            Check.Near(0.25f, c.g, 1.0 / 255, "premultiplied green");
            Check.Near(0f, c.b, 1.0 / 255, "premultiplied blue");
            Check.Near(0.5f, c.a, 1.0 / 255, "alpha kept");
            // (0.5, 0.5) scaled to (1, 0.5), turned to (-0.5, 1), moved to (2.5, 1), batch-scaled to (2.5, 2).
            Vector3 corner = batch.renderMesh.vertices[1];
            Check.Near(2.5f, corner.x, 1e-5, "x after scale, turn, move and batch scale");
            Check.Near(2f, corner.y, 1e-5, "y");

            ProceduralMeshBase old = TileFixtures.Batch("Old", sheet, TileFixtures.Record(0, new Vector3(0f, 0f, 0f)));
            old.dataVersion = 0;
            old.batchScale = new Vector3(0f, 0f, 0f);
            old.Build();
            Check.Equal(new Vector3(1f, 1f, 1f), old.batchScale, "a version-0 zero scale becomes (1, 1, 1)");
            Check.Equal(1, old.dataVersion, "brought up to version 1");
            Check.Equal(new Vector3(0.5f, 0.5f, 0f), old.renderMesh.vertices[1], "drawn at scale 1");
            Check.That(!old.UpgradeData(), "nothing left to upgrade");
            old.batchScale = new Vector3(0f, 0f, 0f);
            old.Build();
            Check.Equal(new Vector3(0f, 0f, 0f), old.batchScale, "a current batch keeps a zero scale");
        }

        [Case]
        static void Colliders()
        {
            Material m = TileFixtures.Opaque();
            SpriteDefinition2D none = TileFixtures.Quad("none", m);
            none.colliderKind = ColliderKind2D.Disabled;
            SpriteSheet2D sheet = TileFixtures.Sheet(new[] {m}, TileFixtures.Quad("box", m),
                                                     TileFixtures.MeshShaped("tri", m), none);
            BatchedSprite2D box = TileFixtures.Record(0, new Vector3(0f, 0f, 0f));
            BatchedSprite2D flippedBox = TileFixtures.Record(0, new Vector3(2f, 0f, 0f));
            flippedBox.scale = new Vector3(-1f, 1f, 1f);
            BatchedSprite2D tri = TileFixtures.Record(1, new Vector3(4f, 0f, 0f));
            BatchedSprite2D flippedTri = TileFixtures.Record(1, new Vector3(6f, 0f, 0f));
            flippedTri.scale = new Vector3(-1f, 1f, 1f);
            BatchedSprite2D doubleFlip = TileFixtures.Record(1, new Vector3(8f, 0f, 0f));
            doubleFlip.scale = new Vector3(-1f, -1f, 1f);
            ProceduralMeshBase batch = TileFixtures.Batch("Bodies", sheet, box, flippedBox, tri, flippedTri, doubleFlip);
            batch.Build();
            MeshCollider meshCollider = batch.GetComponent<MeshCollider>();
            Check.NotNull(meshCollider, "a mesh collider is added");
            Check.NotNull(batch.colliderMesh, "a collider mesh");
            Check.That(meshCollider.sharedMesh == batch.colliderMesh, "given to the collider");
            int[] triangles = batch.colliderMesh.triangles;
            Check.Equal(48 + 9, triangles.Length, "two boxes and three triangles");
            Check.Equal(8 + 8 + 9, batch.colliderMesh.vertices.Length, "their corners");
            var plain = new int[24];
            var mirrored = new int[24];
            for (int i = 0; i < 24; ++i)
            {
                plain[i] = triangles[i];
                mirrored[i] = triangles[24 + i] - 8;
            }
            Check.Equal(TileFixtures.Show(SpriteBoxTables.Plain), TileFixtures.Show(plain), "the plain table");
            Check.Equal(TileFixtures.Show(SpriteBoxTables.Mirrored), TileFixtures.Show(mirrored), "(-1, 1, 1) takes the mirrored table");
            Check.Equal("[16,17,18]", TileFixtures.Show(new[] {triangles[48], triangles[49], triangles[50]}), "front list");
            Check.Equal("[19,21,20]", TileFixtures.Show(new[] {triangles[51], triangles[52], triangles[53]}),
                        "(-1, 1, 1) takes the flipped list");
            Check.Equal("[22,23,24]", TileFixtures.Show(new[] {triangles[54], triangles[55], triangles[56]}),
                        "(-1, -1, 1) takes the front list");
            Vector3 corner = batch.colliderMesh.vertices[8 + 2];
            Check.Equal(new Vector3(1.5f, -0.5f, -0.5f), corner, "the mirrored box's corner 2");

            // Outward normals: the -x face of the plain box points along -x.
            Vector3[] v = batch.colliderMesh.vertices;
            Vector3 normal = Vector3.Cross(v[triangles[1]] - v[triangles[0]], v[triangles[2]] - v[triangles[0]]);
            Check.That(normal.x < 0f && normal.y == 0f, "the first face points out along -x: " + normal);

            // No collider shapes: no collider mesh and no collider added.
            ProceduralMeshBase plainBatch = TileFixtures.Batch("Plain", sheet, TileFixtures.Record(2, new Vector3(0f, 0f, 0f)));
            plainBatch.Build();
            Check.Null(plainBatch.colliderMesh, "no collider mesh");
            Check.Null(plainBatch.GetComponent<MeshCollider>(), "no mesh collider added");

            // A box collider as the main collider: the mesh collider beside it is left alone.
            ProceduralMeshBase boxed = TileFixtures.Batch("Boxed", sheet, TileFixtures.Record(0, new Vector3(0f, 0f, 0f)));
            boxed.gameObject.AddComponent<BoxCollider>();
            boxed.gameObject.AddComponent<MeshCollider>();
            boxed.Build();
            Check.Null(boxed.colliderMesh, "no collider build");
        }

        [Case]
        static void BadRecordsAndLimits()
        {
            Material m = TileFixtures.Opaque();
            SpriteSheet2D sheet = TileFixtures.Sheet(new[] {m}, TileFixtures.Quad("a", m));
            ProceduralMeshBase batch = TileFixtures.Batch("Odd", sheet, TileFixtures.Record(0, new Vector3(0f, 0f, 0f)),
                                                          TileFixtures.Record(5, new Vector3(1f, 0f, 0f)),
                                                          TileFixtures.Record(-1, new Vector3(1f, 0f, 0f)), null,
                                                          TileFixtures.Record(0, new Vector3(2f, 0f, 0f)));
            string log = Logged(batch.Build);
            Check.Equal(1, GameFrames.Count(log, TileMapTexts.BatchSpriteIdText), "one error per build: " + log);
            Check.That(log.Contains(TileMapTexts.BatchSpriteIdText + "5"), "naming the first bad id");
            Check.Equal(8, batch.renderMesh.vertexCount, "the good records are drawn");
            Check.Equal(48, batch.colliderMesh.triangles.Length, "and their colliders built");

            var many = new BatchedSprite2D[16251];
            for (int i = 0; i < many.Length; ++i)
                many[i] = TileFixtures.Record(0, new Vector3(i, 0f, 0f));
            ProceduralMeshBase big = TileFixtures.Batch("Big", sheet, TileFixtures.Record(0, new Vector3(0f, 0f, 0f)));
            big.Build();
            Check.Equal(4, big.renderMesh.vertexCount, "a first build");
            big.batchedSprites = many;
            log = Logged(big.Build);
            Check.That(log.Contains(TileMapTexts.BatchTooManyVerticesText + "Big"), "65,004 vertices are refused: " + log);
            Check.Equal(0, big.renderMesh.vertexCount, "the mesh stays cleared");
            Check.Null(big.colliderMesh, "no collider mesh");
            var most = new BatchedSprite2D[16250];
            System.Array.Copy(many, most, most.Length);
            big.batchedSprites = most;
            log = Logged(big.Build);
            Check.Equal(65000, big.renderMesh.vertexCount, "65,000 vertices build");
            // Their boxes would need 130,000 collider corners.
            Check.That(log.Contains(TileMapTexts.BatchColliderTooManyVerticesText + "Big"), "the collider is refused: " + log);
            Check.That(!log.Contains("Mesh."), "the engine refuses no mesh: " + log);
            Check.Null(big.colliderMesh, "no collider mesh");
            sheet.definitions[0].colliderKind = ColliderKind2D.Disabled;
            Check.Equal("", Logged(big.Build), "without colliders the build is clean");

            ProceduralMeshBase empty = TileFixtures.Batch("Empty", sheet);
            Check.Equal("", Logged(empty.Build), "an empty batch builds quietly");
            Check.Equal(0, empty.renderMesh.vertexCount, "and draws nothing");
            ProceduralMeshBase noSheet = TileFixtures.Batch("NoSheet", null, TileFixtures.Record(0, new Vector3(0f, 0f, 0f)));
            noSheet.Build();
            Check.Equal(0, noSheet.renderMesh.vertexCount, "no sheet draws nothing");
        }

        [Case]
        static void StartUpBuilds()
        {
            Material m = TileFixtures.Opaque();
            SpriteSheet2D sheet = TileFixtures.Sheet(new[] {m}, TileFixtures.Quad("a", m));
            var holder = new GameObject("Started");
            holder.AddComponent<MeshFilter>();
            holder.AddComponent("MeshRenderer");
            var batch = holder.AddComponent<ProceduralMeshBase>();
            batch.spriteSheet = sheet;
            batch.batchedSprites = new[] {TileFixtures.Record(0, new Vector3(0f, 0f, 0f))};
            Check.Null(batch.renderMesh, "no mesh before start-up");
            Stepper.Step(1);
            Check.NotNull(batch.renderMesh, "start-up makes the mesh");
            Check.That(holder.GetComponent<MeshFilter>().sharedMesh != null, "and shows it");
            Check.Equal(4, batch.renderMesh.vertexCount, "built");
            Check.Equal(1, batch.dataVersion, "upgraded");
        }

        // A batch's records through the engine's write and read passes build the same meshes.
        [Case]
        static void StoredBatchBuildsTheSame()
        {
            Material a = TileFixtures.Opaque();
            Material glass = new Material(TileFixtures.TransparentShader);
            SpriteSheet2D sheet = TileFixtures.Sheet(new[] {a, glass}, TileFixtures.Quad("a", a),
                                                     TileFixtures.MeshShaped("glass", glass));
            var records = new List<BatchedSprite2D>();
            var random = new System.Random(4411);
            for (int i = 0; i < 30; ++i)
            {
                BatchedSprite2D r = TileFixtures.Record(random.Next(2), new Vector3(i, random.Next(5), 0f));
                r.rotation = Quaternion.Euler(0f, 0f, random.Next(360));
                r.scale = new Vector3(random.Next(2) == 0 ? -1f : 1.5f, 1f, 1f);
                r.color = new Color((float)random.NextDouble(), 0.5f, 0.25f, 1f);
                r.name = "r" + i;
                records.Add(r);
            }
            ProceduralMeshBase batch = TileFixtures.Batch("Stored", sheet, records.ToArray());
            batch.batchScale = new Vector3(0.5f, 2f, 1f);
            batch.dataVersion = 1;
            var copy = (ProceduralMeshBase)Object.Instantiate(batch);
            Check.That(copy.batchedSprites != batch.batchedSprites, "a stored copy");
            Check.Equal("r7", copy.batchedSprites[7].name, "names stored");
            batch.Build();
            copy.renderMesh = new Mesh();
            copy.Build();
            Check.Equal(Join(batch.renderMesh.vertices), Join(copy.renderMesh.vertices), "vertices");
            Check.Equal(Join(batch.renderMesh.colors), Join(copy.renderMesh.colors), "colours");
            Check.Equal(batch.renderMesh.subMeshCount, copy.renderMesh.subMeshCount, "submeshes");
            Check.Equal(TileFixtures.Show(batch.renderMesh.triangles), TileFixtures.Show(copy.renderMesh.triangles), "triangles");
            Check.Equal(Join(batch.colliderMesh.vertices), Join(copy.colliderMesh.vertices), "collider vertices");
            Check.Equal(TileFixtures.Show(batch.colliderMesh.triangles), TileFixtures.Show(copy.colliderMesh.triangles),
                        "collider triangles");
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
