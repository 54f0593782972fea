namespace HalvoEngine
{
    // How a submesh's indices make primitives; crosses to the engine as its integer.
    public enum MeshTopology
    {
        Triangles = 0,
        // Native strips: the engine lists them as triangles where a list is asked for.
        TriangleStrip = 1,
        Quads = 2,
        Lines = 3,
        LineStrip = 4,
        Points = 5,
    }
}
