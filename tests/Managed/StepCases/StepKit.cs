using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.Steps
{
    // What the step cases share: the kitchen kit's clean slate (a main camera 10 units across 1024 pixels, a
    // sound player without clips whose every request is one log line), normal gravity, the painter's
    // engine platform, and the pieces of the crank and the painter.
    public static class StepKit
    {
        public static Camera Clear()
        {
            Camera main = KitchenKit.Clear();
            return Fresh(main);
        }

        // The same slate with a sound player whose clips serve the identifiers, so it plays them.
        public static Camera ClearWithSounds(params int[] identifiers)
        {
            FloorKit.Clear();
            InputDispatcher.RayCamera = null;
            SceneLoader.NextScene = null;
            Camera main = FloorKit.MakeCamera();
            var names = new string[identifiers.Length];
            for (int i = 0; i < identifiers.Length; ++i)
                names[i] = GameNames.Sounds.Name(identifiers[i]);
            FloorKit.MakeSoundPlayer(null, names);
            Random.seed = 64;
            FloorKit.TakeLog();
            return Fresh(main);
        }

        static Camera Fresh(Camera main)
        {
            Physics.gravity = new Vector3(0.0f, -9.81f, 0.0f);
            TiltPainter.platformOverride = -1;
            Stepper.Tilt(Vector3.zero);
            return main;
        }

        public static void Done()
        {
            Physics.gravity = new Vector3(0.0f, -9.81f, 0.0f);
            TiltPainter.platformOverride = -1;
            Stepper.Tilt(Vector3.zero);
            FloorKit.Clear();
        }

        public static int Sounds(string log, int identifier)
        {
            return KitchenKit.Sounds(log, identifier);
        }

        // A pivot with a material that takes the progress value, at the point.
        public static GameObject Pivot(string name, Vector3 at, GameObject parent = null)
        {
            GameObject pivot = KitchenKit.Make(name, at, parent);
            KitchenKit.Quad(pivot, new Vector2(1.0f, 1.0f));
            pivot.renderer.material = new Material(GameNamesSteps.Properties.CrankShader);
            return pivot;
        }

        // A crank: pivot and followers by their names, the handle pressable 4 units above the pivot.
        public static DragRotator Crank(Vector3 pivotAt, GameObject parent = null)
        {
            Pivot(GameNamesSteps.Shared.CrankPivot, pivotAt, parent);
            KitchenKit.Make(GameNamesSteps.Shared.CrankFollowerA, pivotAt + new Vector3(-2.0f, 0.0f, 0.0f), parent);
            KitchenKit.Make(GameNamesSteps.Shared.CrankFollowerB, pivotAt + new Vector3(2.0f, 0.0f, 0.0f), parent);
            GameObject handle = KitchenKit.Pressable("Handle", pivotAt + new Vector3(0.0f, 4.0f, -0.5f), new Vector2(1.0f, 1.0f), parent);
            return handle.AddComponent<DragRotator>();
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

        public static Material PainterMaterial(Texture2D paint, Texture2D mask, Texture2D brush)
        {
            var material = new Material(GameNamesSteps.Properties.PainterShader);
            material.SetTexture(GameNamesSteps.Properties.PaintTexture, paint);
            material.SetTexture(GameNamesSteps.Properties.MaskTexture, mask);
            material.SetTexture(GameNamesSteps.Properties.BrushTexture, brush);
            return material;
        }

        // A falling piece with a body and a capsule at the point.
        public static GameObject Piece(string name, Vector3 at, float radius = 0.5f)
        {
            GameObject piece = KitchenKit.Make(name, at);
            var capsule = piece.AddComponent<CapsuleCollider>();
            capsule.radius = radius;
            capsule.height = 2.0f * radius;
            piece.AddComponent<Rigidbody>();
            piece.AddComponent<FallingPiece>();
            return piece;
        }

        // The copies' prefab: a piece whose scripts and colliders sleep until copied.
        public static GameObject CopyTemplate(Vector3 at)
        {
            GameObject template = KitchenKit.Make("CopyTemplate", at);
            var capsule = template.AddComponent<CapsuleCollider>();
            capsule.radius = 0.5f;
            capsule.height = 1.0f;
            Rigidbody body = template.AddComponent<Rigidbody>();
            body.isKinematic = true;
            return KitchenKit.Asleep(template);
        }

        // An object with an Animation whose one-second clips hold its scale, so playing one leaves its
        // place alone; the first is the default clip.
        public static HalvoEngine.Animation Animated(GameObject holder, params string[] clips)
        {
            var animation = holder.AddComponent("Animation") as HalvoEngine.Animation;
            animation.playAutomatically = false;
            foreach (string name in clips)
            {
                var clip = new AnimationClip();
                foreach (string axis in new[] { "x", "y", "z" })
                    clip.SetCurve("", typeof(Transform), "localScale." + axis, AnimationCurve.Linear(0, 1, 1, 1));
                animation.AddClip(clip, name);
            }
            animation.clip = animation.GetClip(clips[0]);
            return animation;
        }

        // The scene's celebration emitter at the point.
        public static ParticleSoundEmitter Effect(Vector3 at)
        {
            GameObject holder = KitchenKit.Make(GameNamesSteps.Objects.Sparkle, at);
            holder.AddComponent("EllipsoidParticleEmitter");
            return holder.AddComponent<ParticleSoundEmitter>();
        }

        public static List<float> Scales(Transform parent)
        {
            var scales = new List<float>();
            foreach (Transform child in parent)
                scales.Add(child.localScale.x);
            return scales;
        }
    }
}
