namespace HalvoEngine
{
    // Draws the mesh of the object's mesh filter with the renderer's materials.
    public class MeshRenderer : Renderer
    {
    }
}
