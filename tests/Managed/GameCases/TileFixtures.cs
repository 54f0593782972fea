using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoCases
{
    // The host's scriptable-object service (tests/Managed/GUIHostServices.cpp).
    public static class GUIHost
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ScriptableObject NewScriptableObject(Type type);
    }
}

namespace HalvoCases.Game
{
    // Sheets, maps and batches made in code for the tile-map and sprite-batch cases.
    public static class TileFixtures
    {
        public const string OpaqueShader = "Shader \"Cases/Opaque\" { SubShader { Pass { } } }";
        public const string TransparentShader =
            "Shader \"Cases/Transparent\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { } } }";

        // A unit quad centred on its origin, with a box collider of the quad's size (half extents 0.5).
        public static SpriteDefinition2D Quad(string name, Material material)
        {
            var d = new SpriteDefinition2D();
            d.name = name;
            d.material = material;
            d.positions = new[]
            {
                new Vector3(-0.5f, 0.5f, 0f), new Vector3(0.5f, 0.5f, 0f), new Vector3(-0.5f, -0.5f, 0f),
                new Vector3(0.5f, -0.5f, 0f)
            };
            d.uvs = new[] {new Vector2(0f, 1f), new Vector2(1f, 1f), new Vector2(0f, 0f), new Vector2(1f, 0f)};
            d.bounds = new[] {new Vector3(0f, 0f, 0f), new Vector3(1f, 1f, 0f)};
            d.colliderKind = ColliderKind2D.BoxShape;
            d.colliderVertices = new[] {new Vector3(0f, 0f, 0f), new Vector3(0.5f, 0.5f, 0.5f)};
            return d;
        }

        // A triangle mesh collider: one triangle, its mirrored list reversed.
        public static SpriteDefinition2D MeshShaped(string name, Material material)
        {
            SpriteDefinition2D d = Quad(name, material);
            d.colliderKind = ColliderKind2D.MeshShape;
            d.colliderVertices = new[] {new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 0f)};
            d.colliderIndices = new[] {0, 1, 2};
            d.colliderIndicesFlipped = new[] {0, 2, 1};
            return d;
        }

        public static SpriteSheet2D Sheet(Material[] materials, params SpriteDefinition2D[] definitions)
        {
            var sheet = new GameObject("Tile Sheet").AddComponent<SpriteSheet2D>();
            sheet.materials = materials;
            sheet.definitions = definitions;
            return sheet;
        }

        public static Material Opaque()
        {
            return new Material(OpaqueShader);
        }

        // A map of the given size with 32 x 32 partitions over a sheet of quads of the materials, tile size 1.
        public static ProceduralColliderMesh Map(string name, int width, int height, SpriteSheet2D sheet)
        {
            var map = new GameObject(name).AddComponent<ProceduralColliderMesh>();
            map.width = width;
            map.height = height;
            map.spriteSheet = sheet;
            map.tileMapData = NewData();
            map.tileMapData.tileSize = new Vector3(1f, 1f, 0f);
            map.layers = new[] {new TileLayer(TileMapData.DefaultLayerHash, width, height, 32, 32)};
            return map;
        }

        // A data asset bound to an engine object, as a stored one is.
        public static TileMapData NewData()
        {
            return (TileMapData)GUIHost.NewScriptableObject(typeof(TileMapData));
        }

        public static BatchedSprite2D Record(int spriteId, Vector3 position)
        {
            var record = new BatchedSprite2D();
            record.spriteId = spriteId;
            record.position = position;
            return record;
        }

        public static ProceduralMeshBase Batch(string name, SpriteSheet2D sheet, params BatchedSprite2D[] records)
        {
            var holder = new GameObject(name);
            holder.AddComponent<MeshFilter>();
            holder.AddComponent("MeshRenderer");
            var batch = holder.AddComponent<ProceduralMeshBase>();
            batch.spriteSheet = sheet;
            batch.batchedSprites = records;
            batch.renderMesh = new Mesh();
            holder.GetComponent<MeshFilter>().mesh = batch.renderMesh;
            return batch;
        }

        public static List<string> Names(Transform parent)
        {
            var names = new List<string>();
            for (int i = 0; i < parent.childCount; ++i)
                names.Add(parent.GetChild(i).name);
            return names;
        }

        public static string Show(int[] values)
        {
            return values == null ? "null" : "[" + string.Join(",", Array.ConvertAll(values, v => v.ToString())) + "]";
        }
    }
}
