using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // Pixel-perfect sizing of the collection sprites under each kind of camera, and the pixel scale reference.
    public static class BaseSpritesSizing
    {
        static Camera MakeCamera(string name, bool orthographic, float size, float z, bool main)
        {
            GameObject holder = SpriteFixtures2D.Holder(name);
            holder.transform.position = new Vector3(0f, 0f, z);
            var camera = holder.AddComponent("Camera") as Camera;
            camera.orthographic = orthographic;
            if (orthographic)
                camera.orthographicSize = size;
            else
                camera.fieldOfView = size;
            if (main)
                holder.tag = "MainCamera";
            return camera;
        }

        static PixelScaleReference2D MakeReference(bool orthographic, float size)
        {
            Camera camera = MakeCamera("Reference", orthographic, size, -10f, false);
            camera.gameObject.SetActive(false);
            var reference = camera.gameObject.AddComponent<PixelScaleReference2D>();
            reference.targetHeight = 1280;
            reference.buildHeight = 640f;
            reference.buildOrthoSize = 2f;
            camera.gameObject.SetActive(true);
            return reference;
        }

        static MeshSprite2D Flipped(SpriteSheet2D sheet, float z)
        {
            MeshSprite2D sprite = SpriteFixtures2D.Woken<MeshSprite2D>("Sized", sheet, 0, s => s.scale = new Vector3(-1f, 1f, 1f));
            sprite.transform.position = new Vector3(0f, 0f, z);
            return sprite;
        }

        [Case]
        static void EachCameraKindSetsTheScaleAndFlipsAreKept()
        {
            Material m = SpriteFixtures2D.SpriteMaterial();
            SpriteSheet2D sheet = SpriteFixtures2D.Sheet(SpriteFixtures2D.Quad("q", 1f, m));
            sheet.scaleMultiplier = 2f;
            sheet.pixelCameraScale = 3f;
            Check.That(Camera.main == null && PixelCamera2D.Instance == null && PixelScaleReference2D.Instance == null, "a bare scene");

            MeshSprite2D sprite = Flipped(sheet, 5f);
            string log = SpriteFixtures2D.Logged(sprite.FitToScreenPixels);
            Check.That(log.Contains(KitNames.NoPixelSizingCamera + "Sized"), "no camera is logged: " + log);
            Check.Equal("(-2, 2, 2)", SpriteKit.Text(sprite.Scale), "the multiplier alone, the flip kept");

            Camera main = MakeCamera("Main", true, 5f, -10f, true);
            sprite.FitToScreenPixels();
            Check.Equal("(-10, 10, 10)", SpriteKit.Text(sprite.Scale), "an orthographic main camera: its size");
            Check.Equal("(-10, 10, 0)", SpriteKit.Text(SpriteFixtures2D.MeshOf(sprite).vertices[1]), "the mesh follows");
            main.orthographic = false;
            main.fieldOfView = 60f;
            sprite.FitToScreenPixels();
            Check.Near(-2.0 * 15.0 * System.Math.Tan(System.Math.PI / 6), sprite.Scale.x, 1e-4, "perspective: tan(fov / 2) times the distance");
            sprite.scale = new Vector3(0f, -3f, 1f);
            sprite.FitToScreenPixels();
            Check.That(sprite.Scale.x > 0f && sprite.Scale.y < 0f && sprite.Scale.z > 0f, "a zero component counts as positive: " + sprite.Scale);

            GameObject pixelHolder = SpriteFixtures2D.Holder("Pixel camera");
            pixelHolder.AddComponent("Camera");
            pixelHolder.AddComponent<PixelCamera2D>();
            sprite.scale = new Vector3(1f, 1f, -1f);
            log = SpriteFixtures2D.Logged(sprite.FitToScreenPixels);
            Check.That(log.Contains(KitNames.OldPixelScaleData + "Sized"), "old pixel-scale data under the pixel camera: " + log);
            Check.Equal("(6, 6, -6)", SpriteKit.Text(sprite.Scale), "its pixel camera scale all the same");
            sheet.pixelScaleVersion = 2;
            Check.Equal("", SpriteFixtures2D.Logged(sprite.FitToScreenPixels), "current data: quiet");

            PixelScaleReference2D reference = MakeReference(true, 4f);
            Check.That(PixelScaleReference2D.Instance == reference, "the reference once awake");
            Check.That(reference.camera == reference.GetComponent<Camera>(), "its own camera");
            Check.Equal("4 0", reference.baseScale + " " + reference.scalePerDepth, "orthographic: 1280 / 640 x 4 / 2, no depth term");
            sprite.FitToScreenPixels();
            Check.Equal("(8, 8, -8)", SpriteKit.Text(sprite.Scale), "the reference wins over every camera");
            SpriteFixtures2D.Clear();
        }

        [Case]
        static void APerspectiveReferenceGrowsWithDepth()
        {
            Material m = SpriteFixtures2D.SpriteMaterial();
            SpriteSheet2D sheet = SpriteFixtures2D.Sheet(SpriteFixtures2D.Quad("q", 1f, m));
            PixelScaleReference2D reference = MakeReference(false, 90f);
            Check.Near(1.0, reference.scalePerDepth, 1e-5, "k = 2 x tan(45) / 2");
            Check.Near(10.0, reference.baseScale, 1e-5, "k times the camera's distance from depth 0");
            Check.That(!reference.IsOrthographic(), "perspective");
            MeshSprite2D sprite = Flipped(sheet, 5f);
            sprite.FitToScreenPixels();
            Check.Near(-15.0, sprite.Scale.x, 1e-4, "k x (5 - -10)");
            Check.Near(5.0, PixelScaleReference2D.PerspectiveScale(90f, -5f), 1e-5, "PerspectiveScale is a magnitude");

            // Found on first need when it never woke as the instance; a destroyed one is looked for again.
            Object.DestroyImmediate(reference.gameObject);
            Check.That(PixelScaleReference2D.Instance == null, "none left");
            Camera main = MakeCamera("Main", true, 3f, -10f, true);
            Camera other = MakeCamera("Reference camera", true, 1f, -10f, false);
            other.gameObject.SetActive(false);
            GameObject bare = SpriteFixtures2D.Holder("Bare reference");
            bare.SetActive(false);
            var found = bare.AddComponent<PixelScaleReference2D>();
            bare.SetActive(true);
            Check.That(found.camera == main, "no camera of its own: the main camera");
            Check.Near(3.0, found.baseScale, 1e-6, "640 / 640 x 3 / 1");

            // Pixel-perfect sprites size themselves on start.
            MeshSprite2D perfect = SpriteFixtures2D.Woken<MeshSprite2D>("Perfect", sheet, 0, s => s.pixelPerfect = true);
            Stepper.Step(1);
            Check.Equal("(3, 3, 3)", SpriteKit.Text(perfect.Scale), "sized before its first frame");
            SpriteFixtures2D.Clear();
        }

        [Case]
        static void MisuseIsLoggedAndChangesNothing()
        {
            Material m = SpriteFixtures2D.SpriteMaterial();
            var sprite = SpriteFixtures2D.Sprite<CountingSprite>("Empty");
            string log = SpriteFixtures2D.Logged(() => sprite.SpriteId = 2);
            Check.That(log.Contains(KitNames.NoSpriteCollection + "Empty"), "no collection is logged: " + log);
            Check.Equal("build 0 geometry 0 vertices 0 colors 0 material 0", sprite.Counts(), "and nothing is updated");
            Check.Equal(0, sprite.SpriteId, "the id stays");
            Check.Equal(0, sprite.GetSpriteIdByName("q"), "no names without a collection");
            Check.Equal("(0, 0, 0)", SpriteKit.Text(sprite.GetBounds().size), "empty bounds");
            Check.NoThrow(() => sprite.Scale = new Vector3(2f, 2f, 2f), "a scale without a collection");
            Check.NoThrow(() => sprite.Color = Color.red, "a colour without a collection");

            SpriteSheet2D sheet = SpriteFixtures2D.Sheet(SpriteFixtures2D.Quad("q", 1f, m), SpriteFixtures2D.Strip("s", m));
            sprite.SwitchCollection(sheet, 1);
            sprite.spriteId = 9;
            sprite.ResetCounts();
            sprite.ForceRebuild();
            Check.Equal(0, sprite.SpriteId, "a forced rebuild brings a stray id back to 0");
            Check.Equal(4, SpriteFixtures2D.MeshOf(sprite).vertexCount, "and builds sprite 0");
            Check.That(sprite.builds == 1 && sprite.geometryUpdates == 1, "through a full update and the build: " + sprite.Counts());

            // Holes in the data: a missing definition is logged and skipped; one without arrays draws nothing.
            var bareDefinition = new SpriteDefinition2D {name = "bare", normals = null, tangents = null, indices = null};
            SpriteSheet2D holey = SpriteFixtures2D.Sheet(SpriteFixtures2D.Quad("q", 1f, m));
            holey.definitions = new[] {null, bareDefinition};
            var patchy = SpriteFixtures2D.Sprite<MeshSprite2D>("Patchy");
            log = SpriteFixtures2D.Logged(() => patchy.SwitchCollection(holey, 0));
            Check.That(log.Contains(KitNames.MissingSpriteDefinition + "0 on Patchy"), "a missing definition is logged: " + log);
            Check.NoThrow(() => patchy.SpriteId = 1, "a definition without arrays");
            Check.Equal(0, SpriteFixtures2D.MeshOf(patchy).vertexCount, "draws nothing");
            Check.NoThrow(() => patchy.Scale = new Vector3(2f, 1f, 1f), "and scales without trouble");

            SpriteDefinition2D noBox = SpriteFixtures2D.Quad("no box", 1f, m);
            noBox.colliderVertices = new Vector3[1];
            SpriteSheet2D broken = SpriteFixtures2D.Sheet(noBox);
            log = SpriteFixtures2D.Logged(() => SpriteFixtures2D.Woken<MeshSprite2D>("Short box", broken, 0));
            Check.That(log.Contains(KitNames.NoBoxColliderData + "Short box"), "a box shape without its two vectors is logged: " + log);
            SpriteFixtures2D.Clear();
        }
    }
}
