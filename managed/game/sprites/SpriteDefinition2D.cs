using System;
using HalvoEngine;

// One sprite of a collection: its geometry in local units at scale 1, its material and its collider.
[Serializable]
public class SpriteDefinition2D
{
    // Two triangles over a four-corner quad (corners 0 1 2 3 in reading order).
    static readonly int[] QuadIndices = {0, 3, 1, 2, 3, 0};

    public string name;
    public Vector3[] bounds;
    public Vector3[] untrimmedBounds;
    public Vector3[] positions;
    public Vector3[] normals = new Vector3[0];
    public Vector4[] tangents = new Vector4[0];
    public Vector2[] uvs;
    public int[] indices = (int[])QuadIndices.Clone();
    public Material material;
    public Vector3[] colliderVertices;
    public int[] colliderIndices;
    public int[] colliderIndicesFlipped;
    public Vector2 texelSize;
    public int materialId;
    public bool layoutFlag;
    public ColliderKind2D colliderKind = ColliderKind2D.Disabled;
    public bool colliderConvex;

    public bool IsValid
    {
        get { return name != null && name.Length > 0; }
    }
}
