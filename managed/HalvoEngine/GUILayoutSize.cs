namespace HalvoEngine
{
    // The fixed-size constraints a window gives its layout.
    internal static class GUILayoutSize
    {
        internal static GUILayoutConstraint Width(float w)
        {
            return new GUILayoutConstraint(GUILayoutConstraintKind.FixedWidth, w);
        }

        internal static GUILayoutConstraint Height(float h)
        {
            return new GUILayoutConstraint(GUILayoutConstraintKind.FixedHeight, h);
        }
    }
}
