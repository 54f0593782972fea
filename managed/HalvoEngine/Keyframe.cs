using System.Runtime.InteropServices;

namespace HalvoEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Keyframe
    {
        public float time;
        public float value;
        public float inSlope;
        public float outSlope;

        public Keyframe(float time, float value, float inTangent, float outTangent)
        {
            this.time = time;
            this.value = value;
            inSlope = inTangent;
            outSlope = outTangent;
        }
    }
}
