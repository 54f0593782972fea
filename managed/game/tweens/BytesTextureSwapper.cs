using System;
using System.Collections.Generic;
using HalvoEngine;

// Gives sprite sheets their images at run time: each sheet's picture ships as the bytes of a text asset,
// decoded onto the sheet's first material when the scene starts. Scene sheets are released with the
// component; persistent sheets are decoded once per process and kept.
public class BytesTextureSwapper : MonoBehaviour
{
    public const string SheetTexturePathPrefix = "SheetTextures/";
    public const string SheetLoadedSizeText = "Sheet texture loaded: ";
    const string SheetAlreadyLoadedText = "Sheet texture already loaded: ";
    const string SheetLoadingText = "Loading sheet texture ";
    const string SheetSizeSeparatorText = " x ";
    const string SheetTexturePropertyName = "_MainTex";
    const string SheetWithoutMaterialText = "Sheet has no material to show its texture, skipped: ";
    const string SheetResourceMissingText = "Sheet texture resource missing or not a text asset: ";
    const string SheetUndecodableText = "Sheet texture bytes could not be decoded: ";

    public List<SpriteSheet2D> sceneSheets = new List<SpriteSheet2D>();
    public List<SpriteSheet2D> persistentSheets = new List<SpriteSheet2D>();
    bool loaded;

    static List<SpriteSheet2D> loadedPersistentSheets;

    public bool isLoaded
    {
        get { return loaded; }
    }

    void Start()
    {
        if (loadedPersistentSheets == null)
            loadedPersistentSheets = new List<SpriteSheet2D>();
        if (sceneSheets != null)
        {
            for (int i = 0; i < sceneSheets.Count; ++i)
            {
                SpriteSheet2D sheet = sceneSheets[i];
                if (sheet != null && !loadedPersistentSheets.Contains(sheet))
                    LoadSheetTexture(sheet);
            }
        }
        if (persistentSheets != null)
        {
            for (int i = 0; i < persistentSheets.Count; ++i)
            {
                SpriteSheet2D sheet = persistentSheets[i];
                if (sheet != null && !loadedPersistentSheets.Contains(sheet))
                {
                    loadedPersistentSheets.Add(sheet);
                    LoadSheetTexture(sheet);
                }
            }
        }
        loaded = true;
    }

    public void LoadSheet(SpriteSheet2D sheet)
    {
        if (sheet == null)
            return;
        loaded = false;
        LoadSheetTexture(sheet);
        loaded = true;
    }

    void OnDestroy()
    {
        ReleaseSheetTextures();
    }

    static Material FirstMaterial(SpriteSheet2D sheet)
    {
        return sheet.materials != null && sheet.materials.Length > 0 ? sheet.materials[0] : null;
    }

    // A sheet without a material has nowhere to show its image: it is skipped with an error, so one bad
    // sheet does not leave the later ones without theirs.
    void LoadSheetTexture(SpriteSheet2D sheet)
    {
        Material material = FirstMaterial(sheet);
        if (material == null)
        {
            Debug.LogError(SheetWithoutMaterialText + sheet.name);
            return;
        }
        if (material.mainTexture != null)
        {
            Debug.Log(SheetAlreadyLoadedText + sheet.name);
            return;
        }
        string path = SheetTexturePathPrefix + sheet.textureResourceName;
        Debug.Log(SheetLoadingText + path);
        TextAsset asset = Resources.Load(path, typeof(TextAsset)) as TextAsset;
        byte[] bytes = asset != null ? asset.bytes : null;
        if (bytes == null)
        {
            Debug.LogError(SheetResourceMissingText + path);
            bytes = new byte[0];
        }
        else if (!IsImageFile(bytes))
        {
            Debug.LogError(SheetUndecodableText + path);
        }
        Texture2D texture = new Texture2D(1, 1, (TextureFormat)5, false);
        // Undecodable bytes leave the decoder's error image in the texture; it is shown all the same, so the
        // fault is seen.
        texture.LoadImage(bytes);
        Debug.Log(SheetLoadedSizeText + texture.width + SheetSizeSeparatorText + texture.height);
        Vector2 offset = material.mainTextureOffset;
        Vector2 scale = material.mainTextureScale;
        material.SetTexture(SheetTexturePropertyName, texture);
        material.mainTextureOffset = offset;
        material.mainTextureScale = scale;
        sheet.textures = new Texture[0];
        GC.Collect();
    }

    // The decoder answers true even when it shows its error image: the file's signature tells.
    static bool IsImageFile(byte[] bytes)
    {
        bool png = bytes.Length >= 8 && bytes[0] == 0x89 && bytes[1] == 0x50 && bytes[2] == 0x4E && bytes[3] == 0x47;
        bool jpeg = bytes.Length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
        return png || jpeg;
    }

    void ReleaseSheetTextures()
    {
        if (!Application.isPlaying)
            return;
        if (sceneSheets != null)
        {
            for (int i = 0; i < sceneSheets.Count; ++i)
            {
                SpriteSheet2D sheet = sceneSheets[i];
                if (sheet == null || (loadedPersistentSheets != null && loadedPersistentSheets.Contains(sheet)))
                    continue;
                Material material = FirstMaterial(sheet);
                if (material == null)
                    continue;
                Texture texture = material.mainTexture;
                if (texture != null)
                    Destroy(texture);
                material.mainTexture = null;
            }
        }
        GC.Collect();
    }
}
