namespace HalvoEngine
{
    // A layout pass's reads of its children's margins. Each read of a style's margin crosses into the
    // engine, and a stack's children mostly share one style, so within one walk over the children the
    // margins of the last style read are kept. Only style margins are kept: a stack's own margin is written
    // by its own measuring while the walk runs.
    internal struct GUILayoutMargins
    {
        GUIStyle m_HorizontalStyle;
        int m_Left, m_Right;
        GUIStyle m_VerticalStyle;
        int m_Top, m_Bottom;

        internal void Horizontal(GUILayoutItem child, out int left, out int right)
        {
            if (!child.marginIsStyles)
            {
                RectOffset own = child.margin;
                left = own.left;
                right = own.right;
                return;
            }
            GUIStyle style = child.style;
            if (!ReferenceEquals(style, m_HorizontalStyle))
            {
                RectOffset m = style.margin;
                m_Left = m.left;
                m_Right = m.right;
                m_HorizontalStyle = style;
            }
            left = m_Left;
            right = m_Right;
        }

        internal void Vertical(GUILayoutItem child, out int top, out int bottom)
        {
            if (!child.marginIsStyles)
            {
                RectOffset own = child.margin;
                top = own.top;
                bottom = own.bottom;
                return;
            }
            GUIStyle style = child.style;
            if (!ReferenceEquals(style, m_VerticalStyle))
            {
                RectOffset m = style.margin;
                m_Top = m.top;
                m_Bottom = m.bottom;
                m_VerticalStyle = style;
            }
            top = m_Top;
            bottom = m_Bottom;
        }
    }
}
