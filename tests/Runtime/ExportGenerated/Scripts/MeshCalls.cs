using HalvoEngine;

namespace HalvoBindingTests
{
    // Scripts' uses of meshes: building one, reading it back, and the calls the gate and the checks refuse.
    public static class MeshCalls
    {
        // A unit quad in the xy plane, as a sprite kit builds one.
        public static Mesh Quad()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 1, 0) };
            mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) };
            Color32 white = new Color32(255, 255, 255, 255);
            mesh.colors32 = new Color32[] { white, white, white, white };
            mesh.triangles = new int[] { 0, 2, 1, 2, 3, 1 };
            mesh.RecalculateNormals();
            mesh.RecalculateBounds();
            return mesh;
        }

        public static string Describe(Mesh mesh)
        {
            int[] strip = mesh.GetTriangleStrip(0);
            return mesh.vertexCount + " " + mesh.subMeshCount + " " + mesh.bounds + " [" + string.Join(",", strip) + "]";
        }

        public static Vector3[] Vertices(Mesh mesh) { return mesh.vertices; }
        public static Vector3[] Normals(Mesh mesh) { return mesh.normals; }
        public static Color[] Colors(Mesh mesh) { return mesh.colors; }
        public static int[] Triangles(Mesh mesh) { return mesh.triangles; }
        public static int[] SubMeshTriangles(Mesh mesh, int submesh) { return mesh.GetTriangles(submesh); }
        public static int[] Strip(Mesh mesh, int submesh) { return mesh.GetTriangleStrip(submesh); }
        public static void SetStrip(Mesh mesh, int[] strip, int submesh) { mesh.SetTriangleStrip(strip, submesh); }
        public static void SetUV(Mesh mesh, Vector2[] uv) { mesh.uv = uv; }
        public static int UVCount(Mesh mesh) { return mesh.uv.Length; }
        public static void SetTriangles(Mesh mesh, int[] triangles) { mesh.triangles = triangles; }
        public static void SetIndices(Mesh mesh, int[] indices, int topology, int submesh) { mesh.SetIndices(indices, (MeshTopology)topology, submesh); }
        public static int Topology(Mesh mesh, int submesh) { return (int)mesh.GetTopology(submesh); }
        public static void SetSubMeshCount(Mesh mesh, int count) { mesh.subMeshCount = count; }
        public static void MarkDynamic(Mesh mesh) { mesh.MarkDynamic(); }
        public static int VertexCount(Mesh mesh) { return mesh.vertexCount; }
        public static bool Readable(Mesh mesh) { return mesh.isReadable; }

        // uv2Alias and uv2 are one channel.
        public static bool AliasIsUV2(Mesh mesh)
        {
            mesh.uv2Alias = new Vector2[] { new Vector2(3, 4), new Vector2(5, 6), new Vector2(7, 8), new Vector2(9, 1) };
            return mesh.uv2[2] == new Vector2(7, 8) && mesh.uv2Alias.Length == 4;
        }

        // Clear() keeps the layout: the next vertices get the channels back with their defaults.
        public static int ChannelsAfterClear(Mesh mesh)
        {
            mesh.Clear();
            mesh.vertices = new Vector3[3];
            return (mesh.uv.Length == 3 ? 1 : 0) + (mesh.colors32.Length == 3 ? 2 : 0) + (mesh.triangles.Length == 0 ? 4 : 0);
        }

        // Bone weights and bind poses come back as they went in.
        public static bool SkinRoundTrips(Mesh mesh)
        {
            BoneWeight[] weights = new BoneWeight[mesh.vertexCount];
            weights[1].weight0 = 0.25f;
            weights[1].boneIndex0 = 7;
            mesh.boneWeights = weights;
            mesh.bindposes = new Matrix4x4[] { Matrix4x4.identity, Matrix4x4.identity };
            BoneWeight[] back = mesh.boneWeights;
            return back.Length == mesh.vertexCount && back[1].weight0 == 0.25f && back[1].boneIndex0 == 7 &&
                   mesh.bindposes.Length == 2;
        }
    }
}
