using System.Collections.Generic;
using HalvoEngine;

// A bitmap font: glyphs by character code (an array, or a sparse map stored as two parallel lists),
// kerning pairs, line advance, the atlas material and the gradient settings. Read-only at run time except
// for the lookup map built on first use.
public class FontData2D : MonoBehaviour
{
    public FontChar2D[] glyphs;
    public List<int> glyphMapCodes = new List<int>();
    public List<FontChar2D> glyphMapGlyphs = new List<FontChar2D>();
    [System.NonSerialized]
    public Dictionary<int, FontChar2D> glyphMap;
    public FontKerningPair2D[] kerningPairs;
    public Material atlasMaterial;
    public int pixelScaleVersion;
    public float lineAdvance;
    public bool useGlyphMap;
    public bool hasGradients;
    public int gradientColumns = 1;
    public float scaleFactor = 1.0f;
    public float scaleMultiplier = 1.0f;

    // Kept for the tools; nothing at run time reads them.
    public Texture2D gradientTexture;
    public Vector2 texelSize;
    public float textureWidth;
    public float textureHeight;
    public string label = "";
    public int versionKey;

    public void BuildGlyphMap()
    {
        if (!useGlyphMap || glyphMap != null)
            return;
        int count = glyphMapCodes != null ? glyphMapCodes.Count : 0;
        int stored = glyphMapGlyphs != null ? glyphMapGlyphs.Count : 0;
        glyphMap = new Dictionary<int, FontChar2D>(count);
        // Lists of unequal length (a damaged record) pair up as far as both go.
        for (int i = 0; i < count && i < stored; ++i)
            glyphMap[glyphMapCodes[i]] = glyphMapGlyphs[i];
    }

    public void StoreGlyphMap(Dictionary<int, FontChar2D> map)
    {
        glyphMapCodes = new List<int>(map.Count);
        glyphMapGlyphs = new List<FontChar2D>(map.Count);
        foreach (int code in map.Keys)
        {
            glyphMapCodes.Add(code);
            glyphMapGlyphs.Add(map[code]);
        }
    }

    // Characters the font lacks become code 0. Answers the looked-up code; the glyph through `glyph`.
    public int LookUp(int code, out FontChar2D glyph)
    {
        if (useGlyphMap)
        {
            if (glyphMap == null)
                BuildGlyphMap();
            if (!glyphMap.TryGetValue(code, out glyph))
            {
                code = 0;
                glyphMap.TryGetValue(0, out glyph);
            }
            return code;
        }
        int count = glyphs != null ? glyphs.Length : 0;
        if (code < 0 || code >= count)
            code = 0;
        glyph = code < count ? glyphs[code] : null;
        return code;
    }

    // The first pair in array order for the two codes as they stand in the text; 0 without one.
    public float KerningOffset(int first, int second)
    {
        if (kerningPairs == null)
            return 0.0f;
        for (int i = 0; i < kerningPairs.Length; ++i)
        {
            FontKerningPair2D pair = kerningPairs[i];
            if (pair != null && pair.first == first && pair.second == second)
                return pair.offset;
        }
        return 0.0f;
    }
}
