using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // Same bytes as the engine's box: centre, then extents (half the size on each axis).
    [StructLayout(LayoutKind.Sequential)]
    public struct Bounds
    {
        public Vector3 center;
        public Vector3 extents;

        public Bounds(Vector3 center, Vector3 size)
        {
            this.center = center;
            extents = new Vector3(size.x * 0.5F, size.y * 0.5F, size.z * 0.5F);
        }
    }
}
