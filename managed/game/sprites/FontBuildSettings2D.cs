using HalvoEngine;

// What a bitmap font is built from. Only the content builder reads it; at run time it does nothing.
public class FontBuildSettings2D : MonoBehaviour
{
    // The font description (glyph and kerning tables) and the atlas it describes.
    public TextAsset fontDescription;
    public Texture2D atlasTexture;
    // Colour ramps laid side by side; `gradientColumns` of them.
    public Texture2D gradientTexture;
    public Material material;
    // The font record the build fills.
    public FontData2D data;
    // The screen height the font was drawn for; with the pixel camera's scale it gives the font's scale.
    public int targetHeight = 640;
    public float targetOrthoSize = 1.0f;
    public int gradientColumns = 1;
    // Keep glyphs in a sparse map instead of an array indexed by code.
    public bool useGlyphMap;
    // Atlas rows run top to bottom in the description.
    public bool flipTextureY;
    // Extra pixels added to every advance when the font is built.
    public int charPadX;
    // Codes copied from glyph 0 when the description lacks them (a space for a missing newline and such).
    public int[] fallbackCodes = new int[0];
}
