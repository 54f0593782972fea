using System.Runtime.InteropServices;

namespace HalvoEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorTransitionInfo
    {
        int m_Name;
        int m_Alias;
        float m_ValueA;

        public int nameHash { get { return m_Name; } }
        public int aliasHash { get { return m_Alias; } }
        public float valueA { get { return m_ValueA; } }

        public bool MatchesName(string name)
        {
            return Animator.StringToHash(name) == m_Name;
        }

        public bool MatchesAlias(string name)
        {
            return Animator.StringToHash(name) == m_Alias;
        }
    }
}
