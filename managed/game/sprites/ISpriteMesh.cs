using HalvoEngine;

// The mesh object a sprite writes its quad through: four vertices (0 top-left, 1 bottom-left,
// 2 bottom-right, 3 top-right), their texture coordinates and colours.
public interface ISpriteMesh
{
    SpriteRoot Sprite { get; set; }
    Texture Texture { get; }
    Material Material { get; }
    Vector3[] Vertices { get; }
    Vector2[] UVs { get; }
    Vector2[] UVs2 { get; }
    bool UseUV2 { get; set; }
    void Init();
    void UpdateVerts();
    void UpdateUVs();
    void UpdateColors(Color color);
    bool Hidden { get; set; }
}
