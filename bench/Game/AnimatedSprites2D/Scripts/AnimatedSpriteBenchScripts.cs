using HalvoEngine;

namespace HalvoBench
{
    // The managed halves of the animated collection sprite benchmark: sprites playing a looping clip, and
    // plain loops doing the same clock-to-frame mapping over arrays.
    public static class AnimatedSpriteLoops
    {
        const int kSprites = 8;
        const float kRate = 30.0f;

        static AnimatedSprite2D[] sprites = new AnimatedSprite2D[0];
        static SpriteSheet2D sheet;

        // The plain loop's state: a clock and the frame last shown per record, and for the variant that shows
        // its frames, a mesh and positions array each.
        static float[] clocks = new float[0];
        static int[] shown = new int[0];
        static Mesh[] meshes = new Mesh[0];
        static Vector3[][] positions = new Vector3[0][];
        static SpriteAnimationClip2D plainClip;
        static Vector3 scale = Vector3.one;

        static SpriteDefinition2D Quad(int i)
        {
            float w = 1.0f + i * 0.1f;
            return new SpriteDefinition2D {
                name = "frame" + i,
                bounds = new[] {Vector3.zero, new Vector3(w, 1.0f, 0.0f)},
                untrimmedBounds = new[] {Vector3.zero, new Vector3(w, 1.0f, 0.0f)},
                positions = new[] {new Vector3(-w / 2, -0.5f, 0.0f), new Vector3(w / 2, -0.5f, 0.0f),
                                   new Vector3(-w / 2, 0.5f, 0.0f), new Vector3(w / 2, 0.5f, 0.0f)},
                uvs = new[] {new Vector2(i / 8.0f, 0.0f), new Vector2((i + 1) / 8.0f, 0.0f),
                             new Vector2(i / 8.0f, 1.0f), new Vector2((i + 1) / 8.0f, 1.0f)},
                colliderKind = ColliderKind2D.Untouched,
            };
        }

        static SpriteAnimationClip2D Clip(string name, int frames)
        {
            var clip = new SpriteAnimationClip2D {name = name, framesPerSecond = kRate, wrapMode = ClipWrapMode2D.Repeat};
            clip.frames = new SpriteAnimationFrame2D[frames];
            for (int i = 0; i < frames; ++i)
                clip.frames[i] = new SpriteAnimationFrame2D {collection = sheet, spriteId = i};
            return clip;
        }

        // That many sprites over an eight-sprite sheet, each playing clip 0 ("run", eight frames: a new frame
        // every other update at 60 updates a second) or clip 1 ("hold", one frame); the plain records the
        // same. Answers the sprites that play.
        public static int SetUp(int count, int clip)
        {
            foreach (AnimatedSprite2D old in sprites)
                Object.DestroyImmediate(old.gameObject);
            if (sheet == null)
            {
                sheet = new GameObject("Bench sheet").AddComponent<SpriteSheet2D>();
                sheet.definitions = new SpriteDefinition2D[kSprites];
                for (int i = 0; i < kSprites; ++i)
                    sheet.definitions[i] = Quad(i);
            }
            var library = new GameObject("Bench clips").AddComponent<SpriteClipLibrary2D>();
            library.clips = new[] {Clip("run", kSprites), Clip("hold", 1)};
            plainClip = library.clips[clip];
            sprites = new AnimatedSprite2D[count];
            clocks = new float[count];
            shown = new int[count];
            meshes = new Mesh[count];
            positions = new Vector3[count][];
            int playing = 0;
            for (int i = 0; i < count; ++i)
            {
                var holder = new GameObject("Animated");
                holder.AddComponent<MeshFilter>();
                holder.AddComponent<MeshRenderer>();
                AnimatedSprite2D sprite = holder.AddComponent<AnimatedSprite2D>();
                sprite.collection = sheet;
                sprite.library = library;
                sprite.ForceRebuild();
                sprite.Play(clip);
                sprites[i] = sprite;
                if (sprite.IsPlaying && sprite.mesh != null)
                    ++playing;
                shown[i] = -1;
                meshes[i] = new Mesh();
                positions[i] = new Vector3[4];
                meshes[i].vertices = sheet.definitions[0].positions;
                meshes[i].uv = sheet.definitions[0].uvs;
                meshes[i].triangles = sheet.definitions[0].indices;
            }
            return playing;
        }

        // One update of every sprite, as the engine's update pass calls them.
        public static void UpdateSprites()
        {
            AnimatedSprite2D[] all = sprites;
            for (int i = 0; i < all.Length; ++i)
                all[i].Update();
        }

        // The same clock and wrap arithmetic over arrays; a new frame only remembered.
        public static int MapFrames()
        {
            float rate = plainClip.framesPerSecond;
            int n = plainClip.frames.Length;
            int changes = 0;
            for (int i = 0; i < clocks.Length; ++i)
            {
                clocks[i] += Time.deltaTime * rate;
                int f = (int)clocks[i] % n;
                if (f != shown[i])
                {
                    shown[i] = f;
                    ++changes;
                }
            }
            return changes;
        }

        // The same mapping, and a new frame shown as the sprites show it: its positions, normals, tangents,
        // texture coordinates and bounds written to the mesh.
        public static int MapAndShowFrames()
        {
            float rate = plainClip.framesPerSecond;
            SpriteAnimationFrame2D[] frames = plainClip.frames;
            int n = frames.Length;
            int changes = 0;
            for (int i = 0; i < clocks.Length; ++i)
            {
                clocks[i] += Time.deltaTime * rate;
                int f = (int)clocks[i] % n;
                if (f == shown[i])
                    continue;
                shown[i] = f;
                ++changes;
                SpriteDefinition2D d = frames[f].collection.definitions[frames[f].spriteId];
                Vector3[] target = positions[i];
                Vector3 s = scale;
                for (int v = 0; v < 4; ++v)
                {
                    Vector3 p = d.positions[v];
                    target[v] = new Vector3(p.x * s.x, p.y * s.y, p.z * s.z);
                }
                Mesh mesh = meshes[i];
                mesh.vertices = target;
                mesh.normals = d.normals;
                mesh.tangents = d.tangents;
                mesh.uv = d.uvs;
                mesh.bounds = new Bounds(d.bounds[0], d.bounds[1]);
            }
            return changes;
        }

        // The frames the sprites show now, summed, so a run can tell they moved.
        public static int ShownSum()
        {
            int sum = 0;
            foreach (AnimatedSprite2D sprite in sprites)
                sum += sprite.previousFrame;
            return sum;
        }
    }
}
