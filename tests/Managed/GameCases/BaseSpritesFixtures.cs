using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Game
{
    // A mesh sprite that counts which update each change takes.
    public class CountingSprite : MeshSprite2D
    {
        public int builds;
        public int geometryUpdates;
        public int vertexUpdates;
        public int colorUpdates;
        public int materialUpdates;

        public override void Build()
        {
            ++builds;
            base.Build();
        }

        public override void UpdateGeometry()
        {
            ++geometryUpdates;
            base.UpdateGeometry();
        }

        public override void UpdateVertices()
        {
            ++vertexUpdates;
            base.UpdateVertices();
        }

        public override void UpdateColors()
        {
            ++colorUpdates;
            base.UpdateColors();
        }

        public override void UpdateMaterial()
        {
            ++materialUpdates;
            base.UpdateMaterial();
        }

        public string Counts()
        {
            return "build " + builds + " geometry " + geometryUpdates + " vertices " + vertexUpdates + " colors " +
                   colorUpdates + " material " + materialUpdates;
        }

        public void ResetCounts()
        {
            builds = geometryUpdates = vertexUpdates = colorUpdates = materialUpdates = 0;
        }
    }

    // Collections, definitions and sprites made in code for the collection-sprite cases.
    public static class SpriteFixtures2D
    {
        public static readonly List<GameObject> made = new List<GameObject>();

        public static Material SpriteMaterial()
        {
            return new Material(KitNames.SpriteShader);
        }

        // A square of the given half size centred on the origin, corners in reading order, with the whole
        // texture and a box collider of its size.
        public static SpriteDefinition2D Quad(string name, float half, Material material)
        {
            var d = new SpriteDefinition2D();
            d.name = name;
            d.material = material;
            d.positions = new[]
            {
                new Vector3(-half, half, 0f), new Vector3(half, half, 0f), new Vector3(-half, -half, 0f),
                new Vector3(half, -half, 0f)
            };
            d.uvs = new[] {new Vector2(0f, 1f), new Vector2(1f, 1f), new Vector2(0f, 0f), new Vector2(1f, 0f)};
            d.bounds = new[] {new Vector3(0f, 0f, 0f), new Vector3(2f * half, 2f * half, 0f)};
            d.untrimmedBounds = new[] {new Vector3(0.5f, 0f, 0f), new Vector3(4f * half, 2f * half, 0f)};
            d.colliderKind = ColliderKind2D.BoxShape;
            d.colliderVertices = new[] {new Vector3(0.25f, 0f, 0f), new Vector3(half, half, 0.5f)};
            return d;
        }

        // Six vertices: two quads side by side sharing nothing, four triangles.
        public static SpriteDefinition2D Strip(string name, Material material)
        {
            var d = new SpriteDefinition2D();
            d.name = name;
            d.material = material;
            d.positions = new[]
            {
                new Vector3(0f, 1f, 0f), new Vector3(1f, 1f, 0f), new Vector3(2f, 1f, 0f), new Vector3(0f, 0f, 0f),
                new Vector3(1f, 0f, 0f), new Vector3(2f, 0f, 0f)
            };
            d.uvs = new[]
            {
                new Vector2(0f, 1f), new Vector2(0.5f, 1f), new Vector2(1f, 1f), new Vector2(0f, 0f),
                new Vector2(0.5f, 0f), new Vector2(1f, 0f)
            };
            d.indices = new[] {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4};
            d.bounds = new[] {new Vector3(1f, 0.5f, 0f), new Vector3(2f, 1f, 0f)};
            d.untrimmedBounds = d.bounds;
            d.colliderKind = ColliderKind2D.Disabled;
            return d;
        }

        public static SpriteSheet2D Sheet(params SpriteDefinition2D[] definitions)
        {
            var holder = new GameObject("Sprite Collection");
            made.Add(holder);
            var sheet = holder.AddComponent<SpriteSheet2D>();
            sheet.definitions = definitions;
            var materials = new List<Material>();
            foreach (SpriteDefinition2D d in definitions)
            {
                if (d.material != null && !materials.Contains(d.material))
                    materials.Add(d.material);
            }
            sheet.materials = materials.ToArray();
            return sheet;
        }

        // A sprite on an object with a mesh filter and renderer; without a collection it wakes empty.
        public static T Sprite<T>(string name, SpriteSheet2D sheet = null, int spriteId = 0) where T : MeshSprite2D
        {
            var holder = new GameObject(name);
            made.Add(holder);
            holder.AddComponent<MeshFilter>();
            holder.AddComponent("MeshRenderer");
            T sprite = holder.AddComponent<T>();
            if (sheet != null)
                sprite.SwitchCollection(sheet, spriteId);
            return sprite;
        }

        // A sprite woken on an object whose fields were set while it was inactive, so its waking builds it.
        public static T Woken<T>(string name, SpriteSheet2D sheet, int spriteId, System.Action<T> prepare = null)
            where T : MeshSprite2D
        {
            var holder = new GameObject(name);
            made.Add(holder);
            holder.AddComponent<MeshFilter>();
            holder.AddComponent("MeshRenderer");
            holder.SetActive(false);
            T sprite = holder.AddComponent<T>();
            sprite.collection = sheet;
            sprite.spriteId = spriteId;
            if (prepare != null)
                prepare(sprite);
            holder.SetActive(true);
            return sprite;
        }

        public static GameObject Holder(string name)
        {
            var holder = new GameObject(name);
            made.Add(holder);
            return holder;
        }

        public static Mesh MeshOf(Component sprite)
        {
            return sprite.GetComponent<MeshFilter>().sharedMesh;
        }

        public static string Join(int[] values)
        {
            var parts = new string[values != null ? values.Length : 0];
            for (int i = 0; i < parts.Length; ++i)
                parts[i] = values[i].ToString();
            return string.Join(",", parts);
        }

        public static string Logged(System.Action action)
        {
            Host.StartCapture();
            string log;
            try
            {
                action();
            }
            finally
            {
                log = Host.TakeLog();
                Host.StopCapture();
            }
            return log;
        }

        public static void Clear()
        {
            foreach (GameObject holder in made)
            {
                if (holder != null)
                    Object.DestroyImmediate(holder);
            }
            made.Clear();
        }
    }
}
