using HalvoEngine;

// A tilt painter's textures whose mask is fully transparent: nothing could be painted, the step would never end.
[ContentResources]
public sealed class TransparentStepsMaskResources : ContentBuilder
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
        MiniStepsScene.CheckPainterTextures(s, Solid("Clear Paint", 16, Color.white), Solid("Clear Mask", 16, new Color(1.0f, 1.0f, 1.0f, 0.0f)),
                                            Solid("Clear Brush", 4, Color.white));
    }
}
