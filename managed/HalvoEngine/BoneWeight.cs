using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // Same order as the engine's per-vertex record: weights first, then bone indices.
    [StructLayout(LayoutKind.Sequential)]
    public struct BoneWeight
    {
        public float weight0;
        public float weight1;
        public float weight2;
        public float weight3;
        public int boneIndex0;
        public int boneIndex1;
        public int boneIndex2;
        public int boneIndex3;
    }
}
