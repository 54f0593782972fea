using System.Runtime.CompilerServices;
using HalvoEngine;

// The content tool's own calls: only the tool registers them, so nothing else can run a builder.
public static class HalvoContentAuthoring
{
    // An object of the built-in resources file by its built-in name ("Arial.ttf", "Font.mat"); null when
    // there is none.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern Object Builtin(string name);

    // Lists the asset (written to the resources file) in the resource container under the path, lower
    // case; refused (an exception) when another entry has the same lower-case path.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern void AddResource(string path, Object asset);

    // The root of a prefab built under the build's holder: it and its hierarchy go to the resources file,
    // listed under the path.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern void AddPrefab(string path, GameObject root);

    // A text asset holding the bytes.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern TextAsset MakeTextAsset(string name, byte[] bytes);

    // The placeholder atlas: 1024 x 1024, 64 cells of 128 pixels, each its own colour from the seed with
    // its number and a shape; cell i sits at column i % 8 and row i / 8 from the bottom.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern Texture2D MakeAtlas(string name, int seed);

    // The centre colour of the atlas cell for the seed (what MakeAtlas paints there).
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern Color32 AtlasCellColor(int seed, int cell);

    // A material of a shader stored from its text (parsed when the player loads it), showing the texture.
    // Materials of one shader text share one shader.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern Material MakeMaterial(string name, string shaderText, Texture texture);

    // The game's bitmap font: the codes rendered at the pixel size through the engine's FreeType glyph
    // renderer from DejaVu Sans, packed into an atlas of the width (white, coverage in alpha). FontGlyphs
    // and FontKerning then describe it.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern Texture2D RenderFontAtlas(string name, int pixelSize, int[] codes, int atlasWidth);

    // Eight numbers a glyph of the last atlas: code, left, top, width, height, advance (pixels from the pen
    // on the baseline, y up), atlas x, atlas y (from its bottom left); then the face's line height.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern float[] FontGlyphs();

    // FreeType's kerning of the last atlas's codes: first, second, offset in pixels, for each pair that has one.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern float[] FontKerning();

    // A clip synthesised from a kind ("sine", "chirp" rising to twice the frequency, "noise"), its frequency
    // and its length in seconds: 16-bit mono WAV data at 22050 Hz, faded in and out.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern AudioClip MakeClip(string name, string kind, float frequency, float seconds);

    // A text asset holding a PNG of the size: the atlas cell's colour under a white checker of the square size.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern TextAsset MakePicture(string name, int width, int height, int cell, int square);

    // An event calling the function by name at the time (seconds) of the legacy clip.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern void AddClipEvent(AnimationClip clip, string function, float time);

    // Stores the texture in a material of this build under the property name (a material made here keeps
    // only its main texture otherwise: its shader is parsed when the player loads it).
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern void SetMaterialTexture(Material material, string property, Texture texture);
}
