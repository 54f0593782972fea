using HalvoEngine;

// The painter's textures with a mask that is clear everywhere: nothing is paintable, the painting never finishes.
[ContentResources]
public sealed class ClearMaskPainterResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        Texture2D paint = SceneBuild.Texture("Clear Paint", 16, (x, y) => Color.white);
        Texture2D mask = SceneBuild.Texture("Clear Mask", 16, (x, y) => new Color(1.0f, 1.0f, 1.0f, 0.0f));
        Texture2D brush = SceneBuild.Texture("Clear Brush", 4, (x, y) => Color.white);
        MiniPaintCutScene.CheckPainterTextures(s, paint, mask, brush);
    }
}
