using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Game
{
    // Collections for the collection-sprite cases: named quads of their own size and atlas cell, and the
    // sprites over them on objects with a mesh filter and renderer, set up while inactive and then woken.
    public static class AnimatedSprites2DSheets
    {
        public static readonly List<Object> made = new List<Object>();

        // A quad w x h centred on the origin, corners in the definitions' order (lower left, lower right,
        // upper left, upper right), over the atlas cell (u, v, du, dv).
        public static SpriteDefinition2D Quad(string name, float w, float h, Rect cell, Material material)
        {
            float x = w / 2F, y = h / 2F;
            return new SpriteDefinition2D {
                name = name,
                bounds = new[] {Vector3.zero, new Vector3(w, h, 0F)},
                untrimmedBounds = new[] {Vector3.zero, new Vector3(w, h, 0F)},
                positions = new[] {new Vector3(-x, -y, 0F), new Vector3(x, -y, 0F), new Vector3(-x, y, 0F), new Vector3(x, y, 0F)},
                uvs = new[] {new Vector2(cell.xMin, cell.yMin), new Vector2(cell.xMax, cell.yMin),
                             new Vector2(cell.xMin, cell.yMax), new Vector2(cell.xMax, cell.yMax)},
                material = material,
                colliderKind = ColliderKind2D.Untouched,
                texelSize = new Vector2(0.01F, 0.01F),
            };
        }

        // A collection of quads named as given, sprite i over the i-th eighth of the atlas and i + 1 units wide.
        public static SpriteSheet2D Make(string name, params string[] names)
        {
            var holder = new GameObject(name);
            made.Add(holder);
            var sheet = holder.AddComponent<SpriteSheet2D>();
            var material = new Material(KitNames.SpriteShader);
            made.Add(material);
            sheet.materials = new[] {material};
            sheet.definitions = new SpriteDefinition2D[names.Length];
            for (int i = 0; i < names.Length; ++i)
                sheet.definitions[i] = Quad(names[i], i + 1F, 1F, new Rect(i / 8F, 0F, 1F / 8F, 1F), material);
            return sheet;
        }

        // An inactive object with a mesh filter and renderer carrying the sprite class, handed to set before
        // it wakes.
        public static T Sprite<T>(string name, SpriteSheet2D sheet, int spriteId = 0) where T : BaseSprite2D
        {
            var holder = new GameObject(name);
            made.Add(holder);
            holder.SetActive(false);
            holder.AddComponent<MeshFilter>();
            holder.AddComponent<MeshRenderer>();
            T sprite = holder.AddComponent<T>();
            sprite.collection = sheet;
            sprite.spriteId = spriteId;
            return sprite;
        }

        public static void Clear()
        {
            foreach (Object thing in made)
            {
                if (thing != null)
                    Object.DestroyImmediate(thing);
            }
            made.Clear();
        }
    }
}
