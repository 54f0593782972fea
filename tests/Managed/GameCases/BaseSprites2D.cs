using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The collection sprites' shared base: sprite changes by the narrowest update, scale and colour,
    // colliders kept in step, and pixel-perfect sizing under each kind of camera.
    public static class BaseSprites2D
    {
        [Case]
        static void SpriteChangesTakeTheNarrowestUpdate()
        {
            Material m = SpriteFixtures2D.SpriteMaterial();
            SpriteDefinition2D marked = SpriteFixtures2D.Quad("marked", 1f, m);
            marked.layoutFlag = true;
            SpriteSheet2D sheet = SpriteFixtures2D.Sheet(SpriteFixtures2D.Quad("small", 0.5f, m),
                                                         SpriteFixtures2D.Quad("big", 2f, m), marked,
                                                         SpriteFixtures2D.Strip("strip", m));
            var sprite = SpriteFixtures2D.Sprite<CountingSprite>("Changes");
            Check.Equal("build 0 geometry 0 vertices 0 colors 0 material 0", sprite.Counts(), "no collection: nothing built");
            sprite.SwitchCollection(sheet, 0);
            Check.Equal(1, sprite.geometryUpdates, "the first collection takes the full path");
            Check.Equal("(-0.5, 0.5, 0) (0.5, 0.5, 0) (-0.5, -0.5, 0) (0.5, -0.5, 0)",
                        SpriteKit.Join(SpriteFixtures2D.MeshOf(sprite).vertices), "sprite 0 shown");

            var table = new[]
            {
                // new id, expected shown id, expected counts
                new {id = 0, shown = 0, counts = "build 0 geometry 0 vertices 0 colors 0 material 0", why = "the same id does nothing"},
                new {id = 1, shown = 1, counts = "build 0 geometry 0 vertices 1 colors 0 material 1", why = "same count and layout: in place"},
                new {id = 2, shown = 2, counts = "build 0 geometry 1 vertices 0 colors 0 material 1", why = "another layout flag: full"},
                new {id = 3, shown = 3, counts = "build 0 geometry 1 vertices 0 colors 0 material 1", why = "another vertex count: full"},
                new {id = -5, shown = 0, counts = "build 0 geometry 1 vertices 0 colors 0 material 1", why = "below the start shows sprite 0"},
                new {id = 40, shown = 3, counts = "build 0 geometry 1 vertices 0 colors 0 material 1", why = "past the end shows the last"},
                new {id = 3, shown = 3, counts = "build 0 geometry 0 vertices 0 colors 0 material 0", why = "the clamped id is stored"},
            };
            foreach (var row in table)
            {
                sprite.ResetCounts();
                sprite.SpriteId = row.id;
                Check.Equal(row.shown, sprite.SpriteId, row.why + ": id");
                Check.Equal(row.counts, sprite.Counts(), row.why);
                Check.Equal(sheet.definitions[row.shown].positions.Length, SpriteFixtures2D.MeshOf(sprite).vertexCount,
                            row.why + ": vertices");
            }

            // Another collection of the same shapes, same id: the old id is gone, so the full path.
            SpriteSheet2D twin = SpriteFixtures2D.Sheet(SpriteFixtures2D.Quad("a", 0.5f, m), SpriteFixtures2D.Quad("b", 0.5f, m),
                                                        SpriteFixtures2D.Quad("c", 0.5f, m), SpriteFixtures2D.Quad("d", 0.5f, m));
            sprite.SpriteId = 1;
            sprite.ResetCounts();
            sprite.SwitchCollection(twin, 1);
            Check.Equal("build 0 geometry 1 vertices 0 colors 0 material 1", sprite.Counts(), "a new collection rebuilds fully");
            Check.That(sprite.UsesCollection(twin) && !sprite.UsesCollection(sheet), "uses the new collection");
            sprite.ResetCounts();
            sprite.SwitchCollection(twin, 1);
            Check.Equal("build 0 geometry 0 vertices 0 colors 0 material 0", sprite.Counts(), "the same collection and id: nothing");
            Check.Equal(2, sprite.GetSpriteIdByName("c"), "names through the collection");
            Check.Equal(0, sprite.GetSpriteIdByName("nothing"), "an unknown name is sprite 0");
            SpriteFixtures2D.Clear();
        }

        [Case]
        static void ScaleFlipsColourAndBounds()
        {
            Material m = SpriteFixtures2D.SpriteMaterial();
            SpriteSheet2D sheet = SpriteFixtures2D.Sheet(SpriteFixtures2D.Quad("q", 1f, m));
            var sprite = SpriteFixtures2D.Sprite<CountingSprite>("Flips", sheet);
            sprite.ResetCounts();
            sprite.Scale = new Vector3(2f, 3f, 1f);
            Check.Equal("build 0 geometry 0 vertices 1 colors 0 material 0", sprite.Counts(), "a scale refills in place");
            Check.Equal("(-2, 3, 0)", SpriteKit.Text(SpriteFixtures2D.MeshOf(sprite).vertices[0]), "scaled corner");
            Check.Equal("(0.5, 0, 0)", SpriteKit.Text(sprite.GetComponent<BoxCollider>().bounds.center), "the box follows the scale");
            sprite.ResetCounts();
            sprite.Scale = new Vector3(2f, 3f, 1f);
            Check.Equal(0, sprite.vertexUpdates, "an equal scale does nothing");
            sprite.FlipX();
            Check.Equal("(-2, 3, 1)", SpriteKit.Text(sprite.Scale), "flipped along x");
            sprite.FlipY();
            sprite.FlipX();
            sprite.FlipY();
            Check.Equal("(2, 3, 1)", SpriteKit.Text(sprite.Scale), "two flips of each axis restore it");

            Bounds bounds = sprite.GetBounds();
            Check.Equal("(0, 0, 0) (4, 6, 0)", SpriteKit.Text(bounds.center) + " " + SpriteKit.Text(bounds.size), "bounds scaled");
            Bounds full = sprite.GetFullBounds();
            Check.Equal("(1, 0, 0) (8, 6, 0)", SpriteKit.Text(full.center) + " " + SpriteKit.Text(full.size), "untrimmed bounds scaled");
            Check.Equal(4, sprite.DefinitionVertexCount(), "vertex count");
            Check.Equal(6, sprite.DefinitionIndexCount(), "index count");

            sprite.ResetCounts();
            sprite.Color = Color.white;
            Check.Equal(0, sprite.colorUpdates, "an equal colour does nothing");
            sprite.Color = new Color(1f, 0.5f, 0f, 0.5f);
            Check.Equal(1, sprite.colorUpdates, "a new colour rewrites the colours");
            Color stored = SpriteFixtures2D.MeshOf(sprite).colors[3];
            Check.Near(0.5, stored.g, 1.0 / 255, "straight alpha as given");
            Check.Near(0.5, stored.a, 1.0 / 255, "alpha");
            sheet.premultipliedAlpha = true;
            var colors = new Color[6];
            sprite.SetColors(colors);
            Check.Equal(new Color(0.5f, 0.25f, 0f, 0.5f), colors[0], "premultiplied by alpha");
            Check.Equal(new Color(0.5f, 0.25f, 0f, 0.5f), colors[3], "every vertex");
            Check.Equal(new Color(0f, 0f, 0f, 0f), colors[4], "only the definition's vertices are filled");
            SpriteFixtures2D.Clear();
        }

        [Case]
        static void BoxCollidersFollowTheKind()
        {
            Material m = SpriteFixtures2D.SpriteMaterial();
            SpriteDefinition2D disabled = SpriteFixtures2D.Quad("disabled", 1f, m);
            disabled.colliderKind = ColliderKind2D.Disabled;
            SpriteDefinition2D untouched = SpriteFixtures2D.Quad("untouched", 1f, m);
            untouched.colliderKind = ColliderKind2D.Untouched;
            SpriteSheet2D sheet = SpriteFixtures2D.Sheet(SpriteFixtures2D.Quad("box", 1f, m), disabled, untouched);

            var boxed = SpriteFixtures2D.Sprite<MeshSprite2D>("Boxed", sheet, 0);
            BoxCollider box = boxed.GetComponent<BoxCollider>();
            Check.That(box != null, "a box shape adds a box collider");
            Check.Equal("(0.25, 0, 0) (2, 2, 1)", SpriteKit.Text(box.bounds.center) + " " + SpriteKit.Text(box.size), "sized from the definition");
            boxed.SpriteId = 1;
            Check.Equal("(0, 0, -100000) (0, 0, 0)", SpriteKit.Text(box.bounds.center) + " " + SpriteKit.Text(box.size), "disabled: parked, zero size");
            boxed.SpriteId = 0;
            Check.Equal("(0.25, 0, 0) (2, 2, 1)", SpriteKit.Text(box.bounds.center) + " " + SpriteKit.Text(box.size), "the box again");

            // A box already on the object: a disabled sprite parks it, an untouched one leaves it.
            var table = new[]
            {
                new {id = 1, shown = "(0, 0, -100000) (0, 0, 0)", why = "disabled parks the object's own box"},
                new {id = 2, shown = "(1, 2, 3) (4, 4, 4)", why = "untouched leaves it"},
            };
            foreach (var row in table)
            {
                BoxCollider own = null;
                SpriteFixtures2D.Woken<MeshSprite2D>("Own box " + row.id, sheet, row.id, s =>
                {
                    own = s.gameObject.AddComponent<BoxCollider>();
                    own.center = new Vector3(1f, 2f, 3f);
                    own.size = new Vector3(4f, 4f, 4f);
                });
                Check.Equal(row.shown, SpriteKit.Text(own.bounds.center) + " " + SpriteKit.Text(own.size), row.why);
            }

            var bare = SpriteFixtures2D.Sprite<MeshSprite2D>("Bare", sheet, 1);
            Check.That(bare.GetComponent<Collider>() == null, "disabled adds no collider");
            SpriteFixtures2D.Clear();
        }

        [Case]
        static void MeshCollidersTakeTheTrianglesOfTheMirroring()
        {
            Material m = SpriteFixtures2D.SpriteMaterial();
            SpriteDefinition2D tri = SpriteFixtures2D.Quad("tri", 1f, m);
            tri.colliderKind = ColliderKind2D.MeshShape;
            tri.colliderVertices = new[] {new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 0f)};
            tri.colliderIndices = new[] {0, 1, 2};
            tri.colliderIndicesFlipped = new[] {0, 2, 1};
            tri.colliderConvex = true;
            SpriteSheet2D sheet = SpriteFixtures2D.Sheet(tri);

            var table = new[]
            {
                new {scale = new Vector3(1f, 1f, 1f), triangles = "0,1,2", corner = "(1, 0, 0)"},
                new {scale = new Vector3(-2f, 1f, 1f), triangles = "0,2,1", corner = "(-2, 0, 0)"},
                new {scale = new Vector3(-1f, -1f, 1f), triangles = "0,1,2", corner = "(-1, 0, 0)"},
                new {scale = new Vector3(-1f, -1f, -1f), triangles = "0,2,1", corner = "(-1, 0, 0)"},
            };
            foreach (var row in table)
            {
                var sprite = SpriteFixtures2D.Woken<MeshSprite2D>("Mesh collider " + row.scale, sheet, 0, s =>
                {
                    s.gameObject.AddComponent<Rigidbody>();
                    s.scale = row.scale;
                });
                GameObject holder = sprite.gameObject;
                MeshCollider collider = holder.GetComponent<MeshCollider>();
                Check.That(collider != null, "a mesh collider is added");
                Check.That(collider.sharedMesh == sprite.colliderMesh, "holding the sprite's collider mesh");
                Check.Equal(row.triangles, SpriteFixtures2D.Join(sprite.colliderMesh.triangles), "triangles at " + row.scale);
                Check.Equal(row.corner, SpriteKit.Text(sprite.colliderMesh.vertices[1]), "scaled collider vertex");
                Check.That(holder.GetComponent<BoxCollider>() == null, "no box beside it");
            }

            // A box already on the object conflicts with a mesh shape: logged, and the box is parked.
            BoxCollider box = null;
            string log = SpriteFixtures2D.Logged(() => box = SpriteFixtures2D.Woken<MeshSprite2D>("Conflict", sheet, 0, s =>
                s.gameObject.AddComponent<BoxCollider>()).GetComponent<BoxCollider>());
            GameObject boxed = box.gameObject;
            Check.That(log.Contains(KitNames.ConflictingCollider + "Conflict"), "the conflict is logged: " + log);
            Check.That(boxed.GetComponent<MeshCollider>() == null, "no mesh collider beside the box");
            Check.Equal("(0, 0, -100000)", SpriteKit.Text(box.bounds.center), "the box is parked");
            SpriteFixtures2D.Clear();
        }

        [Case]
        static void NormalAndTangentCountsOtherThanThePositionsGiveNone()
        {
            Material m = SpriteFixtures2D.SpriteMaterial();
            SpriteDefinition2D lit = SpriteFixtures2D.Quad("lit", 1f, m);
            lit.normals = new[] {new Vector3(0f, 0f, -1f), new Vector3(0f, 0f, -1f), new Vector3(0f, 0f, -1f), new Vector3(0f, 0f, -1f)};
            lit.tangents = new[] {new Vector4(1f, 0f, 0f, 1f), new Vector4(1f, 0f, 0f, 1f), new Vector4(1f, 0f, 0f, 1f), new Vector4(1f, 0f, 0f, 1f)};
            SpriteDefinition2D odd = SpriteFixtures2D.Quad("odd", 1f, m);
            odd.normals = new[] {new Vector3(0f, 0f, -1f), new Vector3(0f, 0f, -1f)};
            odd.tangents = new Vector4[7];
            SpriteDefinition2D plain = SpriteFixtures2D.Quad("plain", 1f, m);
            plain.normals = null;
            SpriteSheet2D sheet = SpriteFixtures2D.Sheet(SpriteFixtures2D.Quad("flat", 1f, m), lit, odd, plain);

            var sprite = SpriteFixtures2D.Sprite<CountingSprite>("Normals", sheet, 0);
            Mesh mesh = SpriteFixtures2D.MeshOf(sprite);
            Check.Equal(0, sprite.normals.Length, "no normals in the definition: an empty array");
            Check.Equal(0, mesh.normals.Length, "and none on the mesh");
            sprite.ResetCounts();
            sprite.SpriteId = 1;
            Check.Equal(1, sprite.vertexUpdates, "in place");
            Check.Equal(4, sprite.normals.Length, "four normals come in");
            Check.Equal(4, mesh.normals.Length, "on the mesh");
            Check.Equal(4, mesh.tangents.Length, "tangents too");
            Check.Equal("(0, 0, -1)", SpriteKit.Text(mesh.normals[2]), "copied unscaled");

            // Counts that differ from the positions' would index past the arrays: the sprite keeps none.
            Check.NoThrow(() => sprite.SpriteId = 2, "two normals and seven tangents for four vertices");
            Check.Equal(0, mesh.normals.Length, "no normals");
            Check.Equal(0, mesh.tangents.Length, "no tangents");
            Check.Equal(4, mesh.vertexCount, "the vertices still");
            Check.NoThrow(() => sprite.SpriteId = 3, "a missing normal list");
            Check.Equal(0, sprite.normals.Length, "none");
            var positions = new Vector3[2];
            var normals = new Vector3[2];
            Check.NoThrow(() => sprite.SetGeometry(positions, normals, new Vector4[0]), "short caller arrays");
            Check.Equal("(-1, 1, 0)", SpriteKit.Text(positions[0]), "filled as far as they go");
            sprite.SpriteId = 1;
            Check.NoThrow(() => sprite.SetGeometry(new Vector3[4], new Vector3[3], new Vector4[2]), "short channel arrays are left alone");
            SpriteFixtures2D.Clear();
        }
    }
}
