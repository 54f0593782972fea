using HalvoEngine;

namespace HalvoBench
{
    // The dip's stretch of the skewer's cover (MeshStretcher.SetExtent on its quad) against assigning the
    // same vertices and texture coordinates to the mesh directly.
    public static class StretchLoops
    {
        static MeshStretcher s_Stretcher;
        static Mesh s_Plain;
        static Vector3[] s_Vertices;
        static Vector2[] s_Uv;
        static int s_Step;

        static Mesh Quad()
        {
            var mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(-0.1F, 1F, 0F), new Vector3(-0.1F, -1F, 0F), new Vector3(0.1F, -1F, 0F), new Vector3(0.1F, 1F, 0F) };
            mesh.uv = new[] { new Vector2(0F, 1F), new Vector2(0F, 0F), new Vector2(1F, 0F), new Vector2(1F, 1F) };
            mesh.triangles = new[] { 0, 1, 2, 0, 2, 3 };
            mesh.RecalculateBounds();
            return mesh;
        }

        // The cover and the plain mesh; answers the cover's vertex count.
        public static int SetUp()
        {
            var cover = new GameObject("Coating");
            cover.AddComponent<MeshFilter>().mesh = Quad();
            s_Stretcher = cover.AddComponent<MeshStretcher>();
            s_Stretcher.stretchVertically = true;
            s_Plain = Quad();
            s_Vertices = s_Plain.vertices;
            s_Uv = s_Plain.uv;
            return cover.GetComponent<MeshFilter>().mesh.vertexCount;
        }

        // A dip a little deeper or shallower each call, never to nothing.
        public static void Stretch()
        {
            s_Step = (s_Step + 1) & 15;
            s_Stretcher.SetExtent(0.4F + 0.03F * s_Step);
        }

        public static void Assign()
        {
            s_Step = (s_Step + 1) & 15;
            s_Vertices[1].y = 1F - 2F * (0.4F + 0.03F * s_Step);
            s_Plain.vertices = s_Vertices;
            s_Plain.uv = s_Uv;
        }
    }
}
