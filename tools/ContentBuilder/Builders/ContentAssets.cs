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
    // The atlas again without blending, for large quads whose cell hides whatever lies behind it: drawn in
    // the opaque queue front to back with depth written, so the rasterizer reads no colour back under them
    // and rejects early what they cover, while the blended sprites after them still mix over them.
    public static Material OpaqueAtlasMaterial;
    // The atlas again in the blended sprites' queue and order, blending off: for a sprite on opaque cells
    // whose colour never fades, each blend would give the sprite's own texel anyway, so the pixels are the
    // same while the rasterizer neither reads nor mixes what lies behind. Depth is written and tested Less,
    // one depth step nearer than the sprite lies: a run of these the render loop draws nearest first (the
    // first at a depth wins, as the last of back to front did), so the pieces a heap hides are rejected
    // before they are shaded; the step nearer keeps them over what lies at their very depth and was drawn
    // before them.
    public static Material UnblendedAtlasMaterial;
    // Both take the texel alone: their quads carry white vertex colours (none, or a sprite's untinted
    // white), so the colour product gave the texel itself, and the rasterizer's pixel shader is the cheaper
    // for not interpolating the colour.
    // A quad takes the opaque material from this many square units (a view is 7.5 x 10): below it the saved
    // fill is too little to matter.
    public const float OpaqueQuadArea = 1.0f;
    // Per cell: every texel's alpha is 255, read from the atlas's own pixels.
    static bool[] s_OpaqueCells;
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

    // The blended shader's text drawn opaque under the new name: the geometry queue, depth written, no blend;
    // its properties and combiners stay, so the scripts that set them find them. Refused when the text has
    // not the blended shape this reads.
    public static string OpaqueShader(string blended, string name)
    {
        return DerivedShader(blended, name, "opaque", new[] {
            new[] { "\"Queue\" = \"Transparent\"", "\"Queue\" = \"Geometry\"" },
            new[] { "\"RenderType\" = \"Transparent\"", "\"RenderType\" = \"Opaque\"" },
            new[] { "ZWrite Off", "ZWrite On ZTest LEqual" },
            BlendSwap,
        });
    }

    // The blended shader's text under the new name with its blend removed and its depth written: the same
    // queue and sort as the blended sprites. Refused as OpaqueShader refuses.
    public static string UnblendedShader(string blended, string name)
    {
        return DerivedShader(blended, name, "unblended",
                             new[] {
                                 new[] { "ZWrite Off", "ZWrite On ZTest Less Offset 0, -1" },
                                 BlendSwap,
                             });
    }

    static readonly string[] BlendSwap = { "    Blend SrcAlpha OneMinusSrcAlpha\n", "" };
    // The sprite shader's colour product, and the texel alone for quads whose colours are all white.
    public const string ColourCombine = "combine texture * primary, texture * primary";
    public const string TexelCombine = "combine texture";

    // The shader text with its colour product replaced by the texel alone; refused as DerivedShader refuses.
    public static string TexelOnly(string shader, string name)
    {
        return DerivedShader(shader, name, "with its texel alone", new[] { new[] { ColourCombine, TexelCombine } });
    }

    static string DerivedShader(string blended, string name, string how, string[][] swaps)
    {
        int quote = blended.IndexOf('"');
        int end = quote < 0 ? -1 : blended.IndexOf('"', quote + 1);
        if (end < 0)
            throw new ContentBuildException("a shader to draw " + how + " has no name");
        string derived = "Shader \"" + name + "\"" + blended.Substring(end + 1);
        foreach (string[] swap in swaps)
        {
            if (derived.IndexOf(swap[0]) < 0)
                throw new ContentBuildException("the shader \"" + blended.Substring(quote + 1, end - quote - 1) +
                                                "\" cannot be drawn " + how + ": it lacks " + swap[0].Trim());
            derived = derived.Replace(swap[0], swap[1]);
        }
        return derived;
    }

    // Whether every texel of the texture's first level has alpha 255.
    public static bool IsOpaqueTexture(Texture2D texture)
    {
        if (texture == null || texture.width <= 0 || texture.height <= 0)
            return false;
        Color[] texels = texture.GetPixels(0, 0, texture.width, texture.height);
        if (texels == null || texels.Length != texture.width * texture.height)
            return false;
        foreach (Color texel in texels)
            if (texel.a < 1.0f)
                return false;
        return true;
    }

    // Whether every texel of the cell is fully opaque.
    public static bool IsOpaqueCell(int cell)
    {
        return s_OpaqueCells != null && cell >= 0 && cell < s_OpaqueCells.Length && s_OpaqueCells[cell];
    }

    // The material of an atlas quad of the size (world units) on the cell: opaque for a large quad on an
    // opaque cell, the blended one otherwise.
    public static Material QuadMaterial(int cell, Vector2 size)
    {
        return IsOpaqueCell(cell) && Mathf.Abs(size.x * size.y) >= OpaqueQuadArea ? OpaqueAtlasMaterial : AtlasMaterial;
    }

    // The material of a sprite on these cells that nothing recolours or fades: unblended when every cell is
    // opaque (a minified sprite's filtering stays inside its cell), the blended one otherwise.
    public static Material UnfadedSpriteMaterial(params int[] cells)
    {
        foreach (int cell in cells)
            if (!IsOpaqueCell(cell))
                return AtlasMaterial;
        return UnblendedAtlasMaterial;
    }

    static bool[] OpaqueCells(Texture2D atlas)
    {
        var opaque = new bool[AtlasCellCount];
        for (int cell = 0; cell < AtlasCellCount; ++cell)
        {
            Color[] texels = atlas.GetPixels((cell % AtlasColumns) * AtlasCellSize, (cell / AtlasColumns) * AtlasCellSize,
                                             AtlasCellSize, AtlasCellSize);
            bool all = texels != null && texels.Length == AtlasCellSize * AtlasCellSize;
            for (int i = 0; all && i < texels.Length; ++i)
                all = texels[i].a >= 1.0f;
            opaque[cell] = all;
        }
        return opaque;
    }

    internal static void Make()
    {
        Atlas = HalvoContentAuthoring.MakeAtlas("Content Atlas", AtlasSeed);
        HalvoContentAuthoring.AddResource(GameNames.Resources.AtlasPath, Atlas);
        AtlasMaterial = HalvoContentAuthoring.MakeMaterial("Content Sprites", KitNames.SpriteShader, Atlas);
        HalvoContentAuthoring.AddResource(GameNames.Resources.AtlasPath + "Material", AtlasMaterial);
        OpaqueAtlasMaterial = HalvoContentAuthoring.MakeMaterial("Content Opaque Sprites",
                                                                 TexelOnly(OpaqueShader(KitNames.SpriteShader, "Kits/Opaque Sprite"), "Kits/Opaque Sprite"), Atlas);
        UnblendedAtlasMaterial = HalvoContentAuthoring.MakeMaterial("Content Unblended Sprites",
                                                                    TexelOnly(UnblendedShader(KitNames.SpriteShader, "Kits/Unblended Sprite"), "Kits/Unblended Sprite"), Atlas);
        s_OpaqueCells = Atlas != null ? OpaqueCells(Atlas) : null;
        BuiltinFont = HalvoContentAuthoring.Builtin("Arial.ttf") as Font;
        BuiltinFontMaterial = HalvoContentAuthoring.Builtin("Font.mat") as Material;
        if (Atlas == null || AtlasMaterial == null || OpaqueAtlasMaterial == null || UnblendedAtlasMaterial == null ||
            BuiltinFont == null || BuiltinFontMaterial == null)
            throw new ContentBuildException("the atlas, its material or the built-in font could not be made");
    }
}
