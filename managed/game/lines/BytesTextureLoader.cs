using System;
using System.Collections.Generic;
using HalvoEngine;

// Puts textures on materials at run time from images stored as raw-byte text assets among the resources,
// one per material, found by the material's name. Materials are told apart by name only.
public class BytesTextureLoader : MonoBehaviour
{
    public List<Material> materials = new List<Material>();
    public Dictionary<string, Material> loadedMaterials;

    // Textures asked for by object name, loaded once and kept.
    Dictionary<string, Texture2D> texturesByName;

    // Every resource look-up the loaders make, for the checks that a loaded material costs none.
    public static int ResourceLookups;

    public BytesTextureLoader()
    {
        loadedMaterials = new Dictionary<string, Material>();
    }

    void Start()
    {
        GC.Collect();
        LoadAll(materials);
    }

    void OnDestroy()
    {
        if (materials == null)
            return;
        for (int i = 0; i < materials.Count; ++i)
        {
            Material material = materials[i];
            if (material == null)
                continue;
            Texture texture = material.mainTexture;
            if (texture != null)
                Destroy(texture);
        }
    }

    public void EnsureLoaded(Material material)
    {
        if (!IsLoaded(material))
            Load(material);
    }

    public void LoadAll(List<Material> list)
    {
        if (list == null)
            return;
        for (int i = 0; i < list.Count; ++i)
        {
            if (!IsLoaded(list[i]))
                Load(list[i]);
        }
    }

    public bool IsLoaded(Material material)
    {
        return material != null && loadedMaterials.ContainsKey(material.name);
    }

    public void Load(Material material)
    {
        if (material == null)
            return;
        string name = material.name;
        byte[] bytes = ReadImage(name);
        if (bytes == null)
            return;
        Texture2D texture = CreateTexture(bytes, name);
        if (texture == null)
            return;
        AssignTexture(material, texture);
    }

    // The texture named after the object; null (logged, asked again next time) when it cannot be made.
    public Texture2D GetTexture(HalvoEngine.Object named)
    {
        if (named == null)
            return null;
        string name = named.name;
        if (texturesByName == null)
            texturesByName = new Dictionary<string, Texture2D>();
        Texture2D texture;
        if (texturesByName.TryGetValue(name, out texture) && texture != null)
            return texture;
        byte[] bytes = ReadImage(name);
        if (bytes == null)
            return null;
        texture = CreateTexture(bytes, name);
        if (texture != null)
            texturesByName[name] = texture;
        return texture;
    }

    public Texture2D CreateTexture(byte[] bytes)
    {
        return CreateTexture(bytes, "");
    }

    // Bytes that are no image are refused before the decoder, which would answer with its error image.
    Texture2D CreateTexture(byte[] bytes, string name)
    {
        if (!IsImageFile(bytes))
        {
            Debug.LogError(KitNames.LoaderUndecodableText + name);
            return null;
        }
        var texture = new Texture2D(1, 1, (TextureFormat)5, false);
        // The decoder answers its error picture with true: a PNG whose size is not the one its header gives
        // did not decode.
        if (!texture.LoadImage(bytes) || !MatchesHeader(bytes, texture))
        {
            Debug.LogError(KitNames.LoaderUndecodableText + name);
            DestroyImmediate(texture);
            return null;
        }
        texture.Apply(false, true);
        GC.Collect();
        return texture;
    }

    public void AssignTexture(Material material, Texture2D texture)
    {
        material.SetTexture(KitNames.LoaderTextureProperty, texture);
        loadedMaterials[material.name] = material;
    }

    static byte[] ReadImage(string name)
    {
        ++ResourceLookups;
        TextAsset asset = Resources.Load(KitNames.LoaderResourcePrefix + name, typeof(TextAsset)) as TextAsset;
        byte[] bytes = asset != null ? asset.bytes : null;
        if (bytes == null)
        {
            Debug.Log(KitNames.LoaderMissingText + name);
            return null;
        }
        return bytes;
    }

    static bool MatchesHeader(byte[] bytes, Texture2D texture)
    {
        if (bytes[0] != 0x89)
            return true;
        return texture.width == BigEndian(bytes, 16) && texture.height == BigEndian(bytes, 20);
    }

    static int BigEndian(byte[] bytes, int at)
    {
        return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    }

    // A PNG must hold at least its header chunk's size fields.
    static bool IsImageFile(byte[] bytes)
    {
        bool png = bytes.Length >= 24 && bytes[0] == 0x89 && bytes[1] == 0x50 && bytes[2] == 0x4E && bytes[3] == 0x47;
        bool jpeg = bytes.Length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
        return png || jpeg;
    }
}
