using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The plain collection sprite: its build, the three grades of update and what each leaves alone.
    public static class MeshSprites2D
    {
        [Case]
        static void WakingBuildsTheDefinitionAsAuthored()
        {
            Material m = SpriteFixtures2D.SpriteMaterial();
            SpriteSheet2D sheet = SpriteFixtures2D.Sheet(SpriteFixtures2D.Quad("q", 1f, m), SpriteFixtures2D.Strip("strip", m));
            GameObject holder = SpriteFixtures2D.Holder("Woken");
            holder.AddComponent<MeshFilter>();
            holder.AddComponent("MeshRenderer");
            holder.SetActive(false);
            var sprite = holder.AddComponent<CountingSprite>();
            sprite.collection = sheet;
            sprite.spriteId = 7;
            sprite.scale = new Vector3(2f, 1f, 1f);
            sprite.color = new Color(0f, 1f, 0f, 1f);
            holder.SetActive(true);
            Check.Equal(0, sprite.spriteId, "an id outside the collection is reset on waking");
            Check.Equal(1, sprite.builds, "built once");
            Mesh mesh = SpriteFixtures2D.MeshOf(sprite);
            Check.That(mesh != null && mesh == sprite.mesh, "the sprite's own mesh on its filter");
            Check.Equal("(-2, 1, 0) (2, 1, 0) (-2, -1, 0) (2, -1, 0)", SpriteKit.Join(mesh.vertices), "scaled positions");
            Check.Equal("(0, 1) (1, 1) (0, 0) (1, 0)", SpriteKit.Join(mesh.uv), "the definition's texture coordinates");
            Check.Equal(SpriteFixtures2D.Join(sheet.definitions[0].indices), SpriteFixtures2D.Join(mesh.triangles), "its triangles");
            Check.Equal(new Color(0f, 1f, 0f, 1f), mesh.colors[2], "the vertex colour");
            Check.That(holder.GetComponent<Renderer>().sharedMaterial == m, "the definition's material");

            // Never built: asking for the vertex count builds first.
            var late = SpriteFixtures2D.Sprite<CountingSprite>("Late");
            Check.Null(late.positions, "nothing built without a collection");
            late.collection = sheet;
            late.spriteId = 1;
            Check.Equal(6, late.CurrentVertexCount(), "six vertices");
            Check.Equal(1, late.builds, "built on the way");

            Mesh owned = sprite.mesh;
            Object.DestroyImmediate(holder);
            Stepper.Step(1);
            Check.That(owned == null, "the mesh goes with the sprite");
            SpriteFixtures2D.Clear();
        }

        [Case]
        static void ArraysAndTrianglesLiveOnUntilTheShapeChanges()
        {
            Material m = SpriteFixtures2D.SpriteMaterial();
            Material other = SpriteFixtures2D.SpriteMaterial();
            SpriteDefinition2D turned = SpriteFixtures2D.Quad("turned", 0.5f, other);
            turned.indices = new[] {0, 1, 2, 2, 1, 3};
            SpriteSheet2D sheet = SpriteFixtures2D.Sheet(SpriteFixtures2D.Quad("q", 1f, m), turned, SpriteFixtures2D.Strip("strip", m));
            var sprite = SpriteFixtures2D.Sprite<CountingSprite>("Shapes", sheet, 0);
            Mesh mesh = SpriteFixtures2D.MeshOf(sprite);
            Vector3[] positions = sprite.positions;
            Color[] colors = sprite.colors;
            string first = SpriteFixtures2D.Join(mesh.triangles);
            Renderer renderer = sprite.GetComponent<Renderer>();

            sprite.SpriteId = 1;
            Check.That(sprite.positions == positions && sprite.colors == colors, "same count: the arrays are reused");
            Check.Equal(first, SpriteFixtures2D.Join(mesh.triangles), "the first sprite's triangles stay");
            Check.Equal("(-0.5, 0.5, 0)", SpriteKit.Text(mesh.vertices[0]), "the new positions");
            Check.That(renderer.sharedMaterial == other, "a differing material is assigned");
            Bounds bounds = mesh.bounds;
            Check.Equal("(1, 1, 0)", SpriteKit.Text(bounds.size), "bounds from the definition");

            sprite.SpriteId = 2;
            Check.That(sprite.positions != positions && sprite.positions.Length == 6, "six vertices: new positions");
            Check.That(sprite.colors != colors && sprite.colors.Length == 6, "new colours");
            Check.Equal(SpriteFixtures2D.Join(sheet.definitions[2].indices), SpriteFixtures2D.Join(mesh.triangles), "the new triangles");
            Check.Equal(6, mesh.colors.Length, "a colour for each vertex");
            Check.That(renderer.sharedMaterial == m, "back to the first material");
            Check.Equal("(1, 0.5, 0) (2, 1, 0)", SpriteKit.Text(mesh.bounds.center) + " " + SpriteKit.Text(mesh.bounds.size), "the strip's bounds");

            sprite.ResetCounts();
            sprite.Color = new Color(1f, 0f, 0f, 1f);
            Check.Equal("build 0 geometry 0 vertices 0 colors 1 material 0", sprite.Counts(), "a colour change rewrites the colours only");
            Check.Equal(new Color(1f, 0f, 0f, 1f), mesh.colors[5], "the last vertex red");
            SpriteFixtures2D.Clear();
        }
    }
}
