using HalvoEngine;

namespace HalvoBench
{
    // The managed halves of the collection sprite benchmarks: sprites switching between two definitions,
    // and the plain loops that write the same vertices and texture coordinates (and bounds) into a mesh.
    // The cheap sprite's two frames are of one size, as an animation's are; the resized one's are not, so
    // its switches also write the bounds.
    public static class CollectionSpriteLoops
    {
        static MeshSprite2D cheap;
        static MeshSprite2D resized;
        static MeshSprite2D full;
        static Mesh plainMesh;
        static SpriteDefinition2D[] plainDefinitions;
        static Vector3[] plainPositions;

        static SpriteDefinition2D Quad(string name, float half, float u, bool layoutFlag)
        {
            var d = new SpriteDefinition2D();
            d.name = name;
            d.positions = new[]
            {
                new Vector3(-half, half, 0f), new Vector3(half, half, 0f), new Vector3(-half, -half, 0f),
                new Vector3(half, -half, 0f)
            };
            d.uvs = new[] {new Vector2(u, 1f), new Vector2(u + 0.5f, 1f), new Vector2(u, 0f), new Vector2(u + 0.5f, 0f)};
            d.bounds = new[] {new Vector3(0f, 0f, 0f), new Vector3(2f * half, 2f * half, 0f)};
            d.untrimmedBounds = d.bounds;
            d.colliderKind = ColliderKind2D.Disabled;
            d.layoutFlag = layoutFlag;
            return d;
        }

        static MeshSprite2D Sprite(string name, float secondHalf, bool layoutsDiffer)
        {
            var sheet = new GameObject(name + " Sheet").AddComponent<SpriteSheet2D>();
            sheet.definitions = new[] {Quad("a", 0.5f, 0f, false), Quad("b", secondHalf, 0.5f, layoutsDiffer)};
            var holder = new GameObject(name);
            holder.AddComponent<MeshFilter>();
            holder.AddComponent("MeshRenderer");
            var sprite = holder.AddComponent<MeshSprite2D>();
            sprite.scale = new Vector3(2f, 2f, 1f);
            sprite.SwitchCollection(sheet, 0);
            return sprite;
        }

        // Answers the vertices of the three meshes.
        public static int SetUp()
        {
            cheap = Sprite("Cheap", 0.5f, false);
            resized = Sprite("Resized", 0.25f, false);
            full = Sprite("Full", 0.5f, true);
            plainDefinitions = cheap.collection.definitions;
            // The plain loops write into a mesh shown the same way, so both pay the same for its users.
            var plainHolder = new GameObject("Plain");
            plainHolder.AddComponent("MeshRenderer");
            plainMesh = new Mesh();
            plainHolder.AddComponent<MeshFilter>().mesh = plainMesh;
            plainPositions = new Vector3[4];
            Plain(2);
            return cheap.mesh.vertexCount + resized.mesh.vertexCount + full.mesh.vertexCount + plainMesh.vertexCount;
        }

        public static int Cheap(int switches)
        {
            for (int i = 0; i < switches; ++i)
                cheap.SpriteId = 1 - cheap.SpriteId;
            return cheap.SpriteId;
        }

        public static int Resized(int switches)
        {
            for (int i = 0; i < switches; ++i)
                resized.SpriteId = 1 - resized.SpriteId;
            return resized.SpriteId;
        }

        public static int Full(int switches)
        {
            for (int i = 0; i < switches; ++i)
                full.SpriteId = 1 - full.SpriteId;
            return full.SpriteId;
        }

        // The least a switch must do: the next definition's scaled positions and its texture coordinates.
        static int plainId;

        public static int Plain(int switches)
        {
            Vector3 s = cheap.scale;
            for (int i = 0; i < switches; ++i)
            {
                plainId = 1 - plainId;
                SpriteDefinition2D d = plainDefinitions[plainId];
                Vector3[] source = d.positions;
                for (int k = 0; k < source.Length; ++k)
                {
                    Vector3 p = source[k];
                    plainPositions[k] = new Vector3(p.x * s.x, p.y * s.y, p.z * s.z);
                }
                plainMesh.vertices = plainPositions;
                plainMesh.uv = d.uvs;
            }
            return plainId;
        }

        // The resized frames' writes: positions, texture coordinates and the bounds.
        public static int PlainWithBounds(int switches)
        {
            Vector3 s = resized.scale;
            SpriteDefinition2D[] definitions = resized.collection.definitions;
            for (int i = 0; i < switches; ++i)
            {
                plainId = 1 - plainId;
                SpriteDefinition2D d = definitions[plainId];
                Vector3[] source = d.positions;
                for (int k = 0; k < source.Length; ++k)
                {
                    Vector3 p = source[k];
                    plainPositions[k] = new Vector3(p.x * s.x, p.y * s.y, p.z * s.z);
                }
                plainMesh.vertices = plainPositions;
                plainMesh.uv = d.uvs;
                plainMesh.bounds = new Bounds(Vector3.Scale(d.bounds[0], s), Vector3.Scale(d.bounds[1], s));
            }
            return plainId;
        }
    }
}
