using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The byte-texture loader: images from raw-byte text assets, one per material name.
    public static class TextureLoaders
    {
        static Material MakeMaterial(string name)
        {
            var material = new Material(KitNames.SpriteShader);
            material.name = name;
            return material;
        }

        static void AddImage(string name, byte[] bytes)
        {
            Check.That(GameHost.AddTextResource(KitNames.LoaderResourcePrefix + name, bytes), "resource " + name);
        }

        static BytesTextureLoader MakeLoader(string name, params Material[] materials)
        {
            var holder = new GameObject(name);
            holder.SetActive(false);
            var loader = holder.AddComponent<BytesTextureLoader>();
            loader.materials = new List<Material>(materials);
            holder.SetActive(true);
            Host.Frame();
            return loader;
        }

        [Case]
        static void StartLoadsTheListByNameOnce()
        {
            AddImage("Crust", PngBytes.Solid(8, 4, 200, 40, 40, 255));
            AddImage("Sauce", PngBytes.Solid(2, 6, 40, 200, 40, 255));
            Material crust = MakeMaterial("Crust");
            Material twin = MakeMaterial("Crust");
            Material sauce = MakeMaterial("Sauce");
            int before = BytesTextureLoader.ResourceLookups;
            BytesTextureLoader loader = MakeLoader("Start loader", crust, twin, sauce);
            Check.Equal(2, BytesTextureLoader.ResourceLookups - before, "one look-up per name");
            Texture shown = crust.mainTexture;
            Check.NotNull(shown, "the first material gets its image");
            Check.Equal(8, shown != null ? shown.width : 0, "decoded width");
            Check.Equal(4, shown != null ? shown.height : 0, "decoded height");
            Check.Null(twin.mainTexture, "the namesake gets none");
            Check.That(loader.IsLoaded(twin), "but counts as loaded");
            Check.Equal(6, sauce.mainTexture != null ? sauce.mainTexture.height : 0, "the second name");
            Check.That(loader.loadedMaterials["Crust"] == crust, "recorded under the name: the first one");

            // Loaded already: not even a look-up.
            before = BytesTextureLoader.ResourceLookups;
            loader.EnsureLoaded(crust);
            loader.EnsureLoaded(twin);
            loader.LoadAll(new List<Material> {sauce, crust});
            Check.Equal(0, BytesTextureLoader.ResourceLookups - before, "no look-up for loaded materials");
            Check.That(crust.mainTexture == shown, "the texture stays");

            // The list's textures go with the loader; one asked for on request stays.
            AddImage("Extra", PngBytes.Solid(3, 3, 1, 2, 3, 255));
            Material extra = MakeMaterial("Extra");
            loader.EnsureLoaded(extra);
            Check.NotNull(extra.mainTexture, "loaded on request");
            Object.Destroy(loader.gameObject);
            Host.Frame();
            Host.Frame();
            Check.Null(crust.mainTexture, "the list's texture is destroyed");
            Check.Null(sauce.mainTexture, "both of them");
            Check.NotNull(extra.mainTexture, "a texture outside the list stays");
        }

        // Missing and undecodable images are logged, assign nothing and are asked for again later.
        [Case]
        static void MissingAndBadImagesAreLoggedAndRetried()
        {
            Material late = MakeMaterial("Late");
            Material garbage = MakeMaterial("Garbage");
            Material good = MakeMaterial("Good");
            AddImage("Garbage", new byte[] {1, 2, 3, 4, 5, 6, 7, 8, 9});
            AddImage("Good", PngBytes.Solid(16, 2, 5, 5, 5, 255));
            // A PNG's signature and header over a body the decoder cannot read, and a PNG cut inside its header.
            Material broken = MakeMaterial("Broken");
            byte[] whole = PngBytes.Solid(4, 4, 1, 1, 1, 255);
            var cut = new byte[whole.Length];
            System.Array.Copy(whole, cut, 33);
            AddImage("Broken", cut);
            Material stub = MakeMaterial("Stub");
            AddImage("Stub", new byte[] {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13});
            Host.StartCapture();
            BytesTextureLoader loader = MakeLoader("Bad loader", late, null, garbage, broken, stub, good);
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(log.Contains("BytesTextureLoader: no image resource for Late"), "missing logged: " + log);
            Check.That(log.Contains("BytesTextureLoader: image bytes could not be decoded, nothing assigned: Garbage"),
                "garbage logged: " + log);
            Check.That(log.Contains("BytesTextureLoader: image bytes could not be decoded, nothing assigned: Broken"),
                "broken logged: " + log);
            Check.That(log.Contains("BytesTextureLoader: image bytes could not be decoded, nothing assigned: Stub"),
                "stub logged: " + log);
            Check.Null(stub.mainTexture, "stub: nothing assigned");
            Check.Null(late.mainTexture, "missing: nothing assigned");
            Check.Null(garbage.mainTexture, "garbage: nothing assigned");
            Check.Null(broken.mainTexture, "broken: nothing assigned");
            Check.That(!loader.IsLoaded(late) && !loader.IsLoaded(garbage) && !loader.IsLoaded(broken), "none recorded");
            Check.Equal(16, good.mainTexture != null ? good.mainTexture.width : 0, "the good one after them");

            AddImage("Late", PngBytes.Solid(5, 1, 9, 9, 9, 255));
            int before = BytesTextureLoader.ResourceLookups;
            loader.EnsureLoaded(late);
            Check.Equal(1, BytesTextureLoader.ResourceLookups - before, "asked again");
            Check.Equal(5, late.mainTexture != null ? late.mainTexture.width : 0, "loaded once it is there");
            Check.That(loader.IsLoaded(late), "recorded now");
            Object.DestroyImmediate(loader.gameObject);
        }

        [Case]
        static void TexturesByObjectNameAreCached()
        {
            BytesTextureLoader loader = MakeLoader("Named loader");
            var plate = new GameObject("Plate");
            Host.StartCapture();
            Check.Null(loader.GetTexture(plate), "nothing under the name yet");
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(log.Contains("BytesTextureLoader: no image resource for Plate"), "logged: " + log);
            Check.Null(loader.GetTexture(null), "no object, no texture");

            AddImage("Plate", PngBytes.Solid(4, 2, 7, 7, 7, 255));
            Texture2D first = loader.GetTexture(plate);
            Check.Equal(4, first != null ? first.width : 0, "loaded on first use");
            int before = BytesTextureLoader.ResourceLookups;
            var namesake = new GameObject("Plate");
            Check.That(loader.GetTexture(namesake) == first, "cached by name");
            Check.Equal(0, BytesTextureLoader.ResourceLookups - before, "no second look-up");
            Object.DestroyImmediate(plate);
            Object.DestroyImmediate(namesake);
            Object.DestroyImmediate(loader.gameObject);
        }
    }
}
