using HalvoEngine;

// The painting station's textures with an all-clear mask: nothing could be painted, the station would wait
// for ever.
[ContentResources]
public sealed class ClearMaskStationsResources : ContentBuilder
{
    static Texture2D Solid(string name, int side, Color colour)
    {
        var texture = new Texture2D(side, side, TextureFormat.ARGB32, false);
        texture.name = name;
        var pixels = new Color[side * side];
        for (int i = 0; i < pixels.Length; ++i)
            pixels[i] = colour;
        texture.SetPixels(pixels);
        texture.Apply(false, false);
        return texture;
    }

    public override void Build(SceneBuild s)
    {
        MiniStationsScene.CheckPainterTextures(s, Solid("Clear Paint", 16, Color.white), Solid("Clear Mask", 16, new Color(1.0f, 1.0f, 1.0f, 0.0f)),
                                               Solid("Clear Brush", 8, Color.white));
    }
}
