using System;
using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // How text editing behaves and looks under a skin; stored with the skin, fields in this order.
    [Serializable]
    public sealed class GUISettings
    {
        [SerializeField] bool m_SelectWordOnDoubleClick = true;
        [SerializeField] bool m_SelectLineOnTripleClick = true;
        [SerializeField] Color m_CursorColor = Color.white;
        [SerializeField] float m_CursorFlashSpeed = -1.0f;
        [SerializeField] Color m_SelectionColor = new Color(0.5f, 0.5f, 1.0f, 1.0f);

        public bool selectWordOnDoubleClick
        {
            get { return m_SelectWordOnDoubleClick; }
            set { m_SelectWordOnDoubleClick = value; }
        }

        public bool selectLineOnTripleClick
        {
            get { return m_SelectLineOnTripleClick; }
            set { m_SelectLineOnTripleClick = value; }
        }

        public Color cursorColor
        {
            get { return m_CursorColor; }
            set { m_CursorColor = value; }
        }

        // Seconds per blink period; a negative (or not-a-number) value asks the platform.
        public float cursorFlashSpeed
        {
            get
            {
                if (m_CursorFlashSpeed >= 0.0f)
                    return m_CursorFlashSpeed;
                return Internal_GetCursorFlashSpeed();
            }
            set { m_CursorFlashSpeed = value; }
        }

        public Color selectionColor
        {
            get { return m_SelectionColor; }
            set { m_SelectionColor = value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetCursorFlashSpeed();
    }
}
