using System;
using HalvoEngine;

// One glyph of a bitmap font: its quad relative to the pen (x right, y up), its atlas coordinates at the
// two corners, its advance and the gradient coordinates of its four corners.
[Serializable]
public class FontChar2D
{
    public Vector2[] gradientCorners = new Vector2[4];
    public Vector3 topLeft;
    public Vector3 bottomRight;
    public Vector3 uvTopLeft;
    public Vector3 uvBottomRight;
    // Stored transposed in the atlas: corners 0 and 3 swap their coordinates.
    public bool transposed;
    public float advance;
}
