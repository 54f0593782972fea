using System.Runtime.InteropServices;

namespace HalvoEngine
{
    public enum TouchPhase
    {
        Began = 0,
        Moved = 1,
        Stationary = 2,
        Ended = 3,
        Canceled = 4
    }

    // One finger as the engine's touch table holds it: 32 bytes, filled by the engine in place.
    [StructLayout(LayoutKind.Sequential)]
    public struct Touch
    {
#pragma warning disable 649, 169 // written by the engine only
        int m_TouchId;
        Vector2 m_Position;
        Vector2 m_PositionDelta;
        float m_TimeDelta;
        int m_TapCount;
        TouchPhase m_Phase;
#pragma warning restore 649

        public int touchId
        {
            get { return m_TouchId; }
        }

        // The same number under the name game scripts use.
        public int fingerId
        {
            get { return m_TouchId; }
        }

        public Vector2 position
        {
            get { return m_Position; }
        }

        public Vector2 positionDelta
        {
            get { return m_PositionDelta; }
        }

        public int tapCount
        {
            get { return m_TapCount; }
        }

        public TouchPhase phase
        {
            get { return m_Phase; }
        }
    }
}
