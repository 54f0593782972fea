using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.PaintCut
{
    // What the painter's and the game's cases share: painted quads with their three textures, sprite controls,
    // the game's scene made in code with a small overlay, the pointer fed as one finger, and sounds counted
    // through the sound player's line for an identifier it has no clip for.
    public static class PaintCutKit
    {
        // The game's cases look at a view 100 units high, so the swipes' reach of 8 units is a part of it.
        public const float GameHalfHeight = 50.0f;

        public static readonly Color Unpainted = new Color(0.0f, 0.0f, 0.0f, 1.0f);
        public static readonly Color Paint = new Color(1.0f, 0.0f, 0.0f, 1.0f);

        public static readonly List<GameObject> made = new List<GameObject>();

        public static GameObject Make(string name)
        {
            var holder = new GameObject(name);
            made.Add(holder);
            return holder;
        }

        // The main camera at (0, 0, -10) over a view of the half height on a 768 x 1024 screen.
        public static Camera MakeCamera(float halfHeight)
        {
            if (Screen.width != 768 || Screen.height != 1024)
                ScreenHost.Open(768, 1024);
            GameObject holder = Make("Main Camera");
            holder.transform.position = new Vector3(0.0f, 0.0f, -10.0f);
            var camera = holder.AddComponent("Camera") as Camera;
            camera.orthographic = true;
            camera.orthographicSize = halfHeight;
            holder.tag = "MainCamera";
            return camera;
        }

        // The scene's sound player without clips (every request logs its identifier), its music child
        // beside it; started by one frame.
        public static SoundBehavior MakeSoundPlayer()
        {
            GameObject holder = Make(GameNames.Children.Sounds);
            holder.SetActive(false);
            holder.AddComponent<AudioSource>();
            var music = new GameObject("Music");
            music.AddComponent<AudioSource>();
            music.transform.parent = holder.transform;
            var player = holder.AddComponent<SoundBehavior>();
            player.clips = new AudioClip[0];
            holder.SetActive(true);
            Stepper.Step(1);
            return player;
        }

        // Every object of the case gone, the dispatcher back on the main camera, a fresh log and seed.
        public static void Clear()
        {
            foreach (GameObject holder in made)
                if (holder != null)
                    Object.DestroyImmediate(holder);
            made.Clear();
            // The game's pieces are made at the scene's root by the game.
            for (int i = 0; i < DragToTargetGame.Pieces; ++i)
                for (GameObject piece = GameObject.Find(i.ToString()); piece != null; piece = GameObject.Find(i.ToString()))
                    Object.DestroyImmediate(piece);
            InputDispatcher.RayCamera = null;
            SceneLoader.Instance = null;
            Stepper.Step(1);
            Host.StartCapture();
            Host.TakeLog();
            Random.seed = 63;
        }

        public static bool Emits(ParticleEmitter emitter)
        {
            return ParticleHost.Emits(emitter);
        }

        // Whether two angles in degrees are within the tolerance of each other, across 0 and 360.
        public static bool AngleNear(float expected, float actual, float tolerance)
        {
            float difference = Mathf.Abs(expected - actual) % 360.0f;
            return difference <= tolerance || 360.0f - difference <= tolerance;
        }

        public static string TakeLog()
        {
            return Host.TakeLog();
        }

        public static int Count(string text, string part)
        {
            int count = 0;
            for (int at = text.IndexOf(part); at >= 0; at = text.IndexOf(part, at + part.Length))
                ++count;
            return count;
        }

        public static Mesh Quad(float width, float height)
        {
            var quad = new Mesh();
            float hx = width * 0.5f;
            float hy = height * 0.5f;
            quad.vertices = new[] { new Vector3(-hx, -hy, 0.0f), new Vector3(hx, -hy, 0.0f), new Vector3(hx, hy, 0.0f),
                                    new Vector3(-hx, hy, 0.0f) };
            quad.uv = new[] { new Vector2(0.0f, 0.0f), new Vector2(1.0f, 0.0f), new Vector2(1.0f, 1.0f), new Vector2(0.0f, 1.0f) };
            quad.triangles = new[] { 0, 3, 2, 0, 2, 1 };
            quad.RecalculateBounds();
            return quad;
        }

        public static GameObject Shown(GameObject holder, float width, float height)
        {
            holder.AddComponent<MeshFilter>().mesh = Quad(width, height);
            holder.AddComponent<MeshRenderer>();
            return holder;
        }

        // A texture of the size whose pixel (x, y) has the colour the function gives.
        public static Texture2D Texture(int width, int height, System.Func<int, int, Color> colour)
        {
            var texture = new Texture2D(width, height, TextureFormat.ARGB32, false);
            var pixels = new Color[width * height];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels[y * width + x] = colour(x, y);
            texture.SetPixels(pixels);
            texture.Apply();
            return texture;
        }

        public static Texture2D Solid(int width, int height, Color colour)
        {
            return Texture(width, height, (x, y) => colour);
        }

        public static Material PainterMaterial(Texture2D paint, Texture2D mask, Texture2D brush)
        {
            var material = new Material(GameNamesPaintCut.Textures.Shader);
            material.SetTexture(GameNamesPaintCut.Textures.Paint, paint);
            material.SetTexture(GameNamesPaintCut.Textures.Mask, mask);
            material.SetTexture(GameNamesPaintCut.Textures.Brush, brush);
            return material;
        }

        // A painted quad of the size at the position, its painter following the brush object of that name;
        // made inactive, so the painter starts on the next frame once woken.
        public static TexturePainter MakePainted(string name, Vector3 at, Vector2 size, Material material, string brushName)
        {
            GameObject holder = Make(name);
            holder.SetActive(false);
            holder.transform.position = at;
            Shown(holder, size.x, size.y).GetComponent<Renderer>().material = material;
            var painter = holder.AddComponent<TexturePainter>();
            painter.brushObjectName = brushName;
            return painter;
        }

        // A sprite control over a quad of the size with one two-frame animation.
        public static CompositeSpriteControl Sprite(GameObject parent, string name, Vector3 at, bool hidden)
        {
            var holder = new GameObject(name);
            holder.SetActive(false);
            holder.transform.parent = parent.transform;
            holder.transform.position = at;
            holder.AddComponent<MeshFilter>();
            holder.AddComponent<MeshRenderer>();
            var sprite = holder.AddComponent<CompositeSpriteControl>();
            var definition = new AnimationDefinition("Show");
            definition.frameRate = 8.0f;
            definition.texturePaths = new[] { "Show/0", "Show/1" };
            definition.frameRecords = new[] { new SpriteFrameRecord(), new SpriteFrameRecord() };
            sprite.definitions = new[] { definition };
            sprite.width = 2.0f;
            sprite.height = 2.0f;
            holder.SetActive(true);
            if (hidden)
                sprite.Hide(true);
            return sprite;
        }

        // Sound requests of the identifier in the log since it was last taken: one line each.
        public static int Sounds(string log, int identifier)
        {
            return Count(log, GameNamesFoundations.Logs.NoClip + "Sound" + identifier + "\n");
        }

        public static string Names(IEnumerable<int> values)
        {
            var parts = new List<string>();
            foreach (int value in values)
                parts.Add(value.ToString());
            return string.Join(",", parts.ToArray());
        }
    }
}
