using System.Collections.Generic;
using HalvoEngine;

// The assets the resources build makes and every scene points at: the placeholder atlas and its sprite
// material, and the built-in font for the engine's text meshes.
public static class ContentAssets
{
    public const int AtlasSize = 1024;
    public const int AtlasColumns = 8;
    public const int AtlasCellCount = AtlasColumns * AtlasColumns;
    public const int AtlasCellSize = AtlasSize / AtlasColumns;
    // Every run gives the same atlas.
    public const int AtlasSeed = 20260;

    public static Texture2D Atlas;
    public static Material AtlasMaterial;
    public static Font BuiltinFont;
    public static Material BuiltinFontMaterial;
    // The bitmap font of the game's labels.
    public static FontData2D Font;
    // Prefab roots by their resource path.
    public static readonly Dictionary<string, GameObject> Prefabs = new Dictionary<string, GameObject>();

    // A scene's own title cell: its build index (the list is shorter than the atlas).
    public static int SceneCell(int sceneIndex)
    {
        return sceneIndex < 0 ? 0 : sceneIndex % AtlasCellCount;
    }

    // The cell's rectangle in texture coordinates, (0, 0) at the bottom left.
    public static Rect CellUV(int cell)
    {
        float share = 1.0f / AtlasColumns;
        return new Rect((cell % AtlasColumns) * share, (cell / AtlasColumns) * share, share, share);
    }

    internal static void Make()
    {
        Atlas = HalvoContentAuthoring.MakeAtlas("Content Atlas", AtlasSeed);
        HalvoContentAuthoring.AddResource(GameNames.Resources.AtlasPath, Atlas);
        AtlasMaterial = HalvoContentAuthoring.MakeMaterial("Content Sprites", KitNames.SpriteShader, Atlas);
        HalvoContentAuthoring.AddResource(GameNames.Resources.AtlasPath + "Material", AtlasMaterial);
        BuiltinFont = HalvoContentAuthoring.Builtin("Arial.ttf") as Font;
        BuiltinFontMaterial = HalvoContentAuthoring.Builtin("Font.mat") as Material;
        if (Atlas == null || AtlasMaterial == null || BuiltinFont == null || BuiltinFontMaterial == null)
            throw new ContentBuildException("the atlas, its material or the built-in font could not be made");
    }
}
