using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // Nine-slice collection sprites: the 4 x 4 grid cut from a quad sized by the scale or by texture pixels
    // with an anchor, its nine cells of two triangles, colours, colliders and the setters that do nothing.
    public static class ShapedSprites2D
    {
        const double Near = 1e-5;

        // A 2 x 1 panel centred on the origin over the atlas cell (0.25, 0.5)-(0.75, 0.75), a 10 x 10 pixel
        // quad at 0.01 units a pixel, and a hexagon that cannot be sliced.
        static SpriteSheet2D Panels()
        {
            SpriteSheet2D sheet = AnimatedSprites2DSheets.Make("Panels", "panel", "small", "hexagon");
            Material material = sheet.materials[0];
            sheet.definitions[0] = AnimatedSprites2DSheets.Quad("panel", 2F, 1F, new Rect(0.25F, 0.5F, 0.5F, 0.25F), material);
            sheet.definitions[1] = AnimatedSprites2DSheets.Quad("small", 0.1F, 0.1F, new Rect(0F, 0F, 0.25F, 0.25F), material);
            SpriteDefinition2D hexagon = sheet.definitions[2];
            hexagon.positions = new Vector3[6];
            hexagon.uvs = new Vector2[6];
            hexagon.indices = new[] {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
            return sheet;
        }

        static ShapedSprite2D Shaped(SpriteSheet2D sheet, int spriteId = 0, bool wake = true)
        {
            ShapedSprite2D sprite = AnimatedSprites2DSheets.Sprite<ShapedSprite2D>("Shaped", sheet, spriteId);
            if (wake)
                sprite.gameObject.SetActive(true);
            return sprite;
        }

        // Row r and column c of the grid against the expected line positions.
        static void CheckGrid(Vector3[] vertices, float[] xs, float[] ys, string label)
        {
            Check.Equal(16, vertices.Length, label + ": 16 vertices");
            for (int r = 0; r < 4; ++r)
            {
                for (int c = 0; c < 4; ++c)
                {
                    Vector3 v = vertices[4 * r + c];
                    Check.That(Mathf.Abs(v.x - xs[c]) < Near && Mathf.Abs(v.y - ys[r]) < Near && v.z == 0F,
                               label + ": vertex " + (4 * r + c) + " at " + v + ", expected (" + xs[c] + ", " + ys[r] + ")");
                }
            }
        }

        static void CheckUvGrid(Vector2[] uvs, float[] us, float[] vs, string label)
        {
            for (int r = 0; r < 4; ++r)
            {
                for (int c = 0; c < 4; ++c)
                {
                    Vector2 t = uvs[4 * r + c];
                    Check.That(Mathf.Abs(t.x - us[c]) < Near && Mathf.Abs(t.y - vs[r]) < Near,
                               label + ": uv " + (4 * r + c) + " at " + t + ", expected (" + us[c] + ", " + vs[r] + ")");
                }
            }
        }

        static float SignedArea(Vector3 a, Vector3 b, Vector3 c)
        {
            return ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2F;
        }

        [Case]
        static void ScaleSizedSlicesReproduceTheQuadAndStretchOnlyTheMiddle()
        {
            SpriteSheet2D sheet = Panels();
            ShapedSprite2D sprite = Shaped(sheet);
            Mesh mesh = sprite.GetComponent<MeshFilter>().sharedMesh;
            Check.That(mesh != null && mesh == sprite.mesh, "the sprite's mesh is on its filter");
            CheckGrid(mesh.vertices, new[] {-1F, -0.6F, 0.6F, 1F}, new[] {-0.5F, -0.3F, 0.3F, 0.5F}, "scale 1");
            CheckUvGrid(mesh.uv, new[] {0.25F, 0.35F, 0.65F, 0.75F}, new[] {0.5F, 0.55F, 0.7F, 0.75F}, "scale 1");
            Check.That(sprite.GetComponent<Renderer>().sharedMaterial == sheet.materials[0], "the definition's material");

            // Nine cells of two triangles, each turning as the definition's own quad does, tiling the quad.
            int[] triangles = mesh.triangles;
            Check.Equal(54, triangles.Length, "54 indices");
            Vector3[] p = sheet.definitions[0].positions;
            int[] q = sheet.definitions[0].indices;
            float facing = Mathf.Sign(SignedArea(p[q[0]], p[q[1]], p[q[2]]));
            Vector3[] v = mesh.vertices;
            float total = 0F;
            var used = new HashSet<int>();
            for (int i = 0; i < 54; i += 3)
            {
                float area = SignedArea(v[triangles[i]], v[triangles[i + 1]], v[triangles[i + 2]]);
                Check.That(area * facing > 0F, "triangle " + i / 3 + " faces as the quad does: " + area);
                total += Mathf.Abs(area);
                used.Add(triangles[i]);
                used.Add(triangles[i + 1]);
                used.Add(triangles[i + 2]);
            }
            Check.Near(2.0, total, Near, "the cells cover the 2 x 1 quad once");
            Check.Equal(16, used.Count, "every grid vertex is used");
            sprite.indices[0] = 99;
            Check.Equal(54, mesh.triangles.Length, "the table is the sprite's own copy");

            sprite.Scale = new Vector3(3F, 1F, 1F);
            // Borders 0.2 source widths (0.4), the middle 2.6 source widths (5.2): 3 source widths in all.
            CheckGrid(mesh.vertices, new[] {-3F, -2.6F, 2.6F, 3F}, new[] {-0.5F, -0.3F, 0.3F, 0.5F}, "scale (3, 1, 1)");
            CheckUvGrid(mesh.uv, new[] {0.25F, 0.35F, 0.65F, 0.75F}, new[] {0.5F, 0.55F, 0.7F, 0.75F}, "the atlas cell stays");
            Check.Near(6.0, mesh.bounds.size.x, Near, "bounds follow");

            sprite.Scale = new Vector3(1F, 2F, 1F);
            CheckGrid(mesh.vertices, new[] {-1F, -0.6F, 0.6F, 1F}, new[] {-1F, -0.8F, 0.8F, 1F}, "scale (1, 2, 1)");

            // Borders summing past 1 cross: built as computed.
            sprite.borderLeft = 0.7F;
            sprite.borderRight = 0.6F;
            sprite.Scale = Vector3.one;
            CheckGrid(mesh.vertices, new[] {-1F, 0.4F, -0.2F, 1F}, new[] {-0.5F, -0.3F, 0.3F, 0.5F}, "crossed lines");
            AnimatedSprites2DSheets.Clear();
        }

        [Case]
        static void PixelSizedSlicesTakeTheirSizeFromDimensionsAndTheAnchor()
        {
            SpriteSheet2D sheet = Panels();
            // Shifts in pixels for dimensions (51, 20): truncated halves, not rounded.
            var table = new[] {
                new {anchor = SliceAnchor2D.LowerLeft, x = 0, y = 0}, new {anchor = SliceAnchor2D.LowerMiddle, x = -25, y = 0},
                new {anchor = SliceAnchor2D.LowerRight, x = -51, y = 0}, new {anchor = SliceAnchor2D.MiddleLeft, x = 0, y = -10},
                new {anchor = SliceAnchor2D.Middle, x = -25, y = -10}, new {anchor = SliceAnchor2D.MiddleRight, x = -51, y = -10},
                new {anchor = SliceAnchor2D.UpperLeft, x = 0, y = -20}, new {anchor = SliceAnchor2D.UpperMiddle, x = -25, y = -20},
                new {anchor = SliceAnchor2D.UpperRight, x = -51, y = -20}, new {anchor = (SliceAnchor2D)12, x = 0, y = 0},
            };
            foreach (var row in table)
            {
                ShapedSprite2D sprite = Shaped(sheet, 1, false);
                sprite.sizeFromScale = false;
                sprite.dimensions = new Vector2(51F, 20F);
                sprite.anchor = row.anchor;
                // The scale does not enter pixel-sized geometry.
                sprite.scale = new Vector3(4F, 4F, 1F);
                sprite.gameObject.SetActive(true);
                float ox = row.x * 0.01F, oy = row.y * 0.01F;
                // Source 0.1 x 0.1: borders 0.02 units; the sprite 0.51 x 0.2.
                CheckGrid(sprite.mesh.vertices, new[] {ox, ox + 0.02F, ox + 0.49F, ox + 0.51F},
                          new[] {oy, oy + 0.02F, oy + 0.18F, oy + 0.2F}, row.anchor.ToString());
                Check.That(Mathf.Abs(sprite.colliderCenter.x - (0.255F + ox)) < Near && Mathf.Abs(sprite.colliderCenter.y - (0.1F + oy)) < Near,
                           row.anchor + ": box centre " + sprite.colliderCenter);
                Object.DestroyImmediate(sprite.gameObject);
            }

            // A box on the object follows the pixel-sized geometry; its depth is 0.1 without box data.
            ShapedSprite2D boxed = Shaped(sheet, 1, false);
            BoxCollider box = boxed.gameObject.AddComponent<BoxCollider>();
            boxed.boxCollider = box;
            boxed.sizeFromScale = false;
            boxed.gameObject.SetActive(true);
            Check.That((box.bounds.center - new Vector3(0.25F, 0.25F, 0F)).magnitude < Near, "box centre " + box.bounds.center);
            Check.That((box.extents - new Vector3(0.25F, 0.25F, 0.1F)).magnitude < Near, "box extents " + box.extents);
            boxed.Anchor = SliceAnchor2D.UpperRight;
            Check.That((box.bounds.center - new Vector3(-0.25F, -0.25F, 0F)).magnitude < Near, "moved with the anchor: " + box.bounds.center);
            Check.That(boxed.mesh.vertices[15].magnitude < Near, "the upper right corner at the origin");
            boxed.Dimensions = new Vector2(100F, 10F);
            Check.That((box.extents - new Vector3(0.5F, 0.05F, 0.1F)).magnitude < Near, "resized: " + box.extents);
            AnimatedSprites2DSheets.Clear();
        }

        [Case]
        static void SettersThatChangeNothingTouchNothing()
        {
            SpriteSheet2D sheet = Panels();
            ShapedSprite2D sprite = Shaped(sheet, 1, false);
            sprite.sizeFromScale = false;
            sprite.gameObject.SetActive(true);
            var marker = new Vector3[16];
            for (int i = 0; i < 16; ++i)
                marker[i] = new Vector3(9F, 9F, 9F);
            sprite.mesh.vertices = marker;
            MeshWrites.Reset();
            sprite.Dimensions = new Vector2(50F, 50F);
            sprite.Anchor = SliceAnchor2D.LowerLeft;
            Check.Equal(new Vector3(9F, 9F, 9F), sprite.mesh.vertices[7], "equal dimensions and anchor write nothing");
            Check.Equal("vertices 0, uv 0, bounds 0", MeshWrites.Of(sprite.mesh, "vertices", "uv", "bounds"), "counted");
            sprite.Color = new Color(1F, 0F, 0F, 1F);
            Check.Equal("colors 1, vertices 0, uv 0, triangles 0", MeshWrites.Of(sprite.mesh, "colors", "vertices", "uv", "triangles"),
                        "a colour writes colours alone");
            MeshWrites.Reset();
            sprite.Dimensions = new Vector2(50F, 40F);
            Check.Equal("vertices 1, uv 1, bounds 1, colors 0, triangles 0",
                        MeshWrites.Of(sprite.mesh, "vertices", "uv", "bounds", "colors", "triangles"), "a new size: positions and uvs");
            Check.That(sprite.mesh.vertices[15] == new Vector3(0.5F, 0.4F, 0F), "a new size rewrites: " + sprite.mesh.vertices[15]);

            // A scale-sized sprite computes no box: its box is left to the definition's collider.
            ShapedSprite2D scaled = Shaped(sheet, 0, false);
            BoxCollider box = scaled.gameObject.AddComponent<BoxCollider>();
            scaled.boxCollider = box;
            box.center = new Vector3(1F, 2F, 3F);
            scaled.gameObject.SetActive(true);
            scaled.Dimensions = new Vector2(80F, 80F);
            Check.Equal(new Vector3(1F, 2F, 3F), box.bounds.center, "a scale-sized sprite leaves the box");
            Check.That(scaled.mesh.vertices[15] == new Vector3(1F, 0.5F, 0F), "and its size");
            AnimatedSprites2DSheets.Clear();
        }

        [Case]
        static void ColoursOtherShapesAndLateCollections()
        {
            SpriteSheet2D sheet = Panels();
            sheet.premultipliedAlpha = true;
            ShapedSprite2D sprite = Shaped(sheet);
            sprite.Color = new Color(1F, 0.5F, 0F, 0.5F);
            Color[] colors = sprite.mesh.colors;
            Check.Equal(16, colors.Length, "16 colours");
            // The mesh keeps colours in bytes.
            foreach (Color c in colors)
                Check.That(Mathf.Abs(c.r - 0.5F) < 0.005F && Mathf.Abs(c.g - 0.25F) < 0.005F && c.b == 0F && Mathf.Abs(c.a - 0.5F) < 0.005F,
                           "premultiplied: " + c);
            foreach (Color c in sprite.colors)
                Check.That(c == new Color(0.5F, 0.25F, 0F, 0.5F), "the sprite's colours: " + c);
            Vector2[] uvs = sprite.mesh.uv;

            // Not a quad: every vertex at the origin, the texture coordinates as they were.
            sprite.SpriteId = 2;
            Vector3[] collapsed = sprite.mesh.vertices;
            Check.Equal(16, collapsed.Length, "still 16 vertices");
            foreach (Vector3 v in collapsed)
                Check.Equal(Vector3.zero, v, "collapsed");
            Check.Equal(uvs[5], sprite.mesh.uv[5], "uvs unchanged");
            Check.Equal(16, sprite.CurrentVertexCount(), "always 16");
            sprite.SpriteId = 0;
            Check.Equal(new Vector3(1F, 0.5F, 0F), sprite.mesh.vertices[15], "back on the panel");

            // No collection when it woke: nothing built until a collection comes.
            ShapedSprite2D late = Shaped(null);
            Check.Null(late.mesh, "nothing to build");
            late.SwitchCollection(sheet, 0);
            Check.NotNull(late.mesh, "built on the switch");
            Check.Equal(new Vector3(-1F, -0.5F, 0F), late.mesh.vertices[0], "the panel's corner");
            Check.Equal(54, late.mesh.triangles.Length, "its cells");
            Check.That(late.GetComponent<MeshFilter>().sharedMesh == late.mesh, "on its filter");

            // An id outside the collection on waking shows sprite 0.
            ShapedSprite2D stray = AnimatedSprites2DSheets.Sprite<ShapedSprite2D>("Stray", sheet, 7);
            stray.gameObject.SetActive(true);
            Check.Equal(0, stray.spriteId, "reset to 0");
            Check.Equal(new Vector3(1F, 0.5F, 0F), stray.mesh.vertices[15], "the panel");
            Mesh owned = stray.mesh;
            Object.DestroyImmediate(stray.gameObject);
            Stepper.Step(1);
            Check.That(owned == null, "the mesh goes with the sprite");
            AnimatedSprites2DSheets.Clear();
        }
    }
}
