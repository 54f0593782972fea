using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    public static class SheetTextures
    {
        const string ShaderText =
            "Shader \"Cases/Sheet\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { } } }";

        static SpriteSheet2D MakeSheet(string name, string resource, byte[] bytes)
        {
            var sheet = new GameObject(name).AddComponent<SpriteSheet2D>();
            sheet.materials = new[] {new Material(ShaderText)};
            sheet.textures = new Texture[] {new Texture2D(2, 2)};
            sheet.textureResourceName = resource;
            if (bytes != null)
                GameHost.AddTextResource(BytesTextureSwapper.SheetTexturePathPrefix + resource, bytes);
            return sheet;
        }

        static BytesTextureSwapper MakeSwapper(string name, SpriteSheet2D[] sceneSheets, SpriteSheet2D[] persistent)
        {
            var holder = new GameObject(name);
            holder.SetActive(false);
            var swapper = holder.AddComponent<BytesTextureSwapper>();
            swapper.sceneSheets = new List<SpriteSheet2D>(sceneSheets);
            swapper.persistentSheets = new List<SpriteSheet2D>(persistent);
            holder.SetActive(true);
            Host.Frame();
            return swapper;
        }

        static Texture MainTexture(SpriteSheet2D sheet)
        {
            return sheet.materials[0].mainTexture;
        }

        [Case]
        static void PersistentSheetsDecodeOnceAndStay()
        {
            SpriteSheet2D shared = MakeSheet("Shared sheet", "shared", PngBytes.Solid(8, 4, 200, 40, 40, 255));
            SpriteSheet2D scene = MakeSheet("Scene sheet", "scene", PngBytes.Solid(2, 6, 40, 200, 40, 255));
            Material material = shared.materials[0];
            material.mainTextureOffset = new Vector2(0.25F, 0.5F);
            material.mainTextureScale = new Vector2(2F, 3F);
            Host.StartCapture();
            BytesTextureSwapper first = MakeSwapper("First swapper", new SpriteSheet2D[0], new[] {shared});
            BytesTextureSwapper second = MakeSwapper("Second swapper", new[] {scene, shared}, new[] {shared});
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(first.isLoaded && second.isLoaded, "both loaded");
            Check.Equal(1, GameFrames.Count(log, "Loading sheet texture SheetTextures/shared"), "one decode: " + log);
            Check.Equal(1, GameFrames.Count(log, BytesTextureSwapper.SheetLoadedSizeText + "8 x 4"), "loaded size");
            Check.Equal(1, GameFrames.Count(log, BytesTextureSwapper.SheetLoadedSizeText + "2 x 6"), "scene sheet size");
            Texture texture = MainTexture(shared);
            Check.NotNull(texture, "the shared sheet shows its texture");
            Check.Equal(8, texture != null ? texture.width : 0, "width");
            Check.Equal(new Vector2(0.25F, 0.5F), material.mainTextureOffset, "offset kept");
            Check.Equal(new Vector2(2F, 3F), material.mainTextureScale, "scale kept");
            Check.Equal(0, shared.textures.Length, "the sheet's texture list is emptied");

            // The scene's own sheet goes with the component; the persistent one stays.
            Object.Destroy(second.gameObject);
            Host.Frame();
            Host.Frame();
            Check.Null(MainTexture(scene), "the scene sheet is released");
            Check.NotNull(MainTexture(shared), "the persistent sheet stays");
            Object.Destroy(first.gameObject);
            Host.Frame();
            Check.NotNull(MainTexture(shared), "still there after its own component went");
        }

        [Case]
        static void ASheetWithATextureIsNotDecodedAgain()
        {
            SpriteSheet2D sheet = MakeSheet("Shown sheet", "shown", PngBytes.Solid(4, 4, 1, 2, 3, 255));
            var shown = new Texture2D(3, 3);
            sheet.materials[0].mainTexture = shown;
            Host.StartCapture();
            BytesTextureSwapper swapper = MakeSwapper("Shown swapper", new[] {sheet}, new SpriteSheet2D[0]);
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(log.Contains("Sheet texture already loaded: Shown sheet"), "already loaded: " + log);
            Check.Equal(0, GameFrames.Count(log, "Loading sheet texture"), "no decode");
            Check.That(MainTexture(sheet) == shown, "the texture is kept");
            swapper.LoadSheet(null);
            Check.That(swapper.isLoaded, "a null sheet changes nothing");
            Object.DestroyImmediate(swapper.gameObject);
        }

        // One bad sheet is logged and skipped; the later ones still get their images.
        [Case]
        static void BadSheetsAreLoggedAndTheRestLoad()
        {
            SpriteSheet2D bare = MakeSheet("Bare sheet", "bare", PngBytes.Solid(2, 2, 9, 9, 9, 255));
            bare.materials = new Material[0];
            SpriteSheet2D missing = MakeSheet("Missing sheet", "nowhere", null);
            SpriteSheet2D garbage = MakeSheet("Garbage sheet", "garbage", new byte[] {1, 2, 3, 4, 5});
            SpriteSheet2D good = MakeSheet("Good sheet", "good", PngBytes.Solid(16, 2, 5, 5, 5, 255));
            Host.StartCapture();
            BytesTextureSwapper swapper =
                MakeSwapper("Bad swapper", new[] {bare, null, missing, garbage, good}, new SpriteSheet2D[0]);
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(swapper.isLoaded, "the load finishes");
            Check.That(log.Contains("Sheet has no material to show its texture, skipped: Bare sheet"), "bare: " + log);
            Check.That(log.Contains("missing or not a text asset: SheetTextures/nowhere"), "missing: " + log);
            Check.That(log.Contains("could not be decoded: SheetTextures/garbage"), "garbage: " + log);
            Check.NotNull(MainTexture(missing), "the decoder's image is shown for a missing resource");
            Check.NotNull(MainTexture(garbage), "and for bytes it cannot read");
            Texture texture = MainTexture(good);
            Check.Equal(16, texture != null ? texture.width : 0, "the good sheet after them");
            Object.DestroyImmediate(swapper.gameObject);
        }
    }
}
