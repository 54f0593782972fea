using System;
using HalvoEngine;

// What an atlas-building tool reads and writes on a sprite control: the source textures behind its frames,
// the frames' records and the sprite's material and appearance. Edit-time only; the game never calls it.
public interface IAtlasSource
{
    bool IsComposite();
    Material GetAtlasMaterial(out string errorText);
    bool AtlasFlag { get; set; }
    // guidToPath and pathToGuid turn texture identifiers and paths into each other; loadTexture loads a
    // texture by path (null when there is none).
    void GatherSourceTextures(Func<string, string> guidToPath, Func<string, string> pathToGuid,
                              Func<string, Texture2D> loadTexture);
    Texture2D[] SourceTextures { get; }
    SpriteFrameRecord[] SourceFrameRecords { get; }
    SpriteFrameRecord GetDefaultFrameRecord();
    void SetTextureRectangle(Rect rectangle);
    GameObject GetGameObject();
    GameObject GetOwnerGameObject();
    AnimationDefinition[] AnimationDefinitions { get; set; }
    AnchorMode GetAnchor();
    Color GetColor();
    void SetColor(Color color);
    Vector2 GetDefaultPixelSize(Func<string, string> guidToPath, Func<string, Texture2D> loadTexture);
}
