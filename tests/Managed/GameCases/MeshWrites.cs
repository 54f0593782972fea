using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoCases
{
    // Counted writes through the engine's Mesh setters since the last Reset. Channels: "vertices",
    // "normals", "tangents", "uv", "uv2", "colors" (colors and colors32), "triangles" (triangles,
    // SetTriangles, SetTriangleStrip, SetIndices), "bounds" (the bounds setter and RecalculateBounds),
    // "boneWeights", "bindposes", "clear", "recalculateNormals". An unknown channel answers -1.
    public static class MeshWrites
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset();

        // Writes to every mesh.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Total(string channel);

        // Writes to one mesh.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Count(Mesh mesh, string channel);

        // "vertices 1, uv 0, ..." for the channels named, for readable failures.
        public static string Of(Mesh mesh, params string[] channels)
        {
            var parts = new string[channels.Length];
            for (int i = 0; i < channels.Length; ++i)
                parts[i] = channels[i] + " " + Count(mesh, channels[i]);
            return string.Join(", ", parts);
        }
    }
}
