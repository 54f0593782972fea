using System.Runtime.InteropServices;

namespace HalvoEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorStateInfo
    {
        int m_Name;
        float m_ValueA;
        float m_ValueB;
        int m_Tag;
        int m_Flag;

        public int nameHash { get { return m_Name; } }
        public float valueA { get { return m_ValueA; } }
        public float valueB { get { return m_ValueB; } }
        public int tagHash { get { return m_Tag; } }
        public bool flag { get { return m_Flag != 0; } }

        public bool MatchesName(string name)
        {
            return Animator.StringToHash(name) == m_Name;
        }

        public bool MatchesTag(string tag)
        {
            return Animator.StringToHash(tag) == m_Tag;
        }
    }
}
