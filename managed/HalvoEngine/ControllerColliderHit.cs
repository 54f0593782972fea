using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // One shape a character controller touched during a Move; the engine fills the fields and hands it to
    // "OnControllerColliderHit".
    [StructLayout(LayoutKind.Sequential)]
    public class ControllerColliderHit
    {
        internal CharacterController m_Controller;
        internal Collider m_Collider;
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal Vector3 m_MoveDirection;
        internal float m_MoveLength;
        internal int m_Push;
    }
}
