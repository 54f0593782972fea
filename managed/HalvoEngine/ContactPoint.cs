using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // One contact of a collision, filled by the engine.
    [StructLayout(LayoutKind.Sequential)]
    public struct ContactPoint
    {
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal Collider m_ThisCollider;
        internal Collider m_OtherCollider;

        public Vector3 normal { get { return m_Normal; } }
    }
}
