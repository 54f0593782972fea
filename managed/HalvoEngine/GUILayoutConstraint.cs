namespace HalvoEngine
{
    // One size bound, stretch count or spacing attached to a layout item. The value is a boxed float for
    // the size kinds and a boxed int for the stretch and spacing kinds; any other type fails the cast when
    // the constraint is applied.
    internal sealed class GUILayoutConstraint
    {
        internal int kind;
        internal object value;

        internal GUILayoutConstraint(GUILayoutConstraintKind kind, object value)
        {
            this.kind = (int)kind;
            this.value = value;
        }

        internal GUILayoutConstraint(int kind, object value)
        {
            this.kind = kind;
            this.value = value;
        }
    }
}
