using System.Collections.Generic;
using HalvoEngine;

// The game's bitmap font: DejaVu Sans at 32 pixels, printable ASCII and the Latin letters the texts use,
// from the engine's FreeType glyph renderer, with FreeType's kerning pairs; a FontData2D prefab under the
// font's resource path, its atlas beside it.
[ContentResources]
public sealed class ContentFont : ContentBuilder
{
    public const int PixelSize = 32;
    public const int AtlasWidth = 512;
    // Beyond ASCII: the letters of the German and French texts.
    public const string ExtraLetters = "ÄÖÜäöüßéèàç";
    // Codes the font lacks show this one's glyph.
    public const char Fallback = '?';

    public override void Build(SceneBuild s)
    {
        List<int> codes = new List<int>();
        for (int code = 32; code < 127; ++code)
            codes.Add(code);
        foreach (char letter in ExtraLetters)
            codes.Add(letter);
        Texture2D atlas = HalvoContentAuthoring.RenderFontAtlas("Content Font", PixelSize, codes.ToArray(), AtlasWidth);
        HalvoContentAuthoring.AddResource(GameNames.Resources.FontPath + "Atlas", atlas);
        float[] glyphs = HalvoContentAuthoring.FontGlyphs();
        float[] kerning = HalvoContentAuthoring.FontKerning();

        GameObject root = s.Prefab(GameNames.Resources.FontPath, "Content Font");
        FontData2D font = s.Add<FontData2D>(root);
        int top = 0;
        for (int i = 0; i + 8 < glyphs.Length; i += 8)
            top = Mathf.Max(top, (int)glyphs[i]);
        font.glyphs = new FontChar2D[top + 1];
        float width = atlas.width;
        float height = atlas.height;
        for (int i = 0; i + 8 < glyphs.Length; i += 8)
        {
            FontChar2D glyph = new FontChar2D();
            float left = glyphs[i + 1];
            float glyphTop = glyphs[i + 2];
            float w = glyphs[i + 3];
            float h = glyphs[i + 4];
            float x = glyphs[i + 6];
            float y = glyphs[i + 7];
            glyph.topLeft = new Vector3(left, glyphTop, 0.0f);
            glyph.bottomRight = new Vector3(left + w, glyphTop - h, 0.0f);
            glyph.uvTopLeft = new Vector3(x / width, (y + h) / height, 0.0f);
            glyph.uvBottomRight = new Vector3((x + w) / width, y / height, 0.0f);
            glyph.advance = glyphs[i + 5];
            font.glyphs[(int)glyphs[i]] = glyph;
        }
        font.glyphs[0] = font.glyphs[Fallback];
        for (int i = 0; i < font.glyphs.Length; ++i)
            if (font.glyphs[i] == null)
                font.glyphs[i] = new FontChar2D();
        font.kerningPairs = new FontKerningPair2D[kerning.Length / 3];
        for (int i = 0; i < font.kerningPairs.Length; ++i)
        {
            FontKerningPair2D pair = new FontKerningPair2D();
            pair.first = (int)kerning[3 * i];
            pair.second = (int)kerning[3 * i + 1];
            pair.offset = kerning[3 * i + 2];
            font.kerningPairs[i] = pair;
        }
        font.lineAdvance = glyphs[glyphs.Length - 1];
        font.atlasMaterial = HalvoContentAuthoring.MakeMaterial("Content Font", KitNames.SpriteShader, atlas);
        font.textureWidth = width;
        font.textureHeight = height;
        font.texelSize = new Vector2(1.0f / width, 1.0f / height);
        font.label = "DejaVu Sans " + PixelSize;
        ContentAssets.Font = font;
    }
}
