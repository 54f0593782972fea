using System.Runtime.InteropServices;

namespace HalvoEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimationInfo
    {
        int m_ClipId;
        float m_Value;

        public int clipId { get { return m_ClipId; } }
        public float value { get { return m_Value; } }
    }
}
