using System.Text;

namespace HalvoEngine
{
    // One rectangle of the automatic layout: its size range and stretch shares, measured from the leaves up
    // and arranged from the root down, the width before the height.
    internal class GUILayoutItem
    {
        internal float minWidth;
        internal float maxWidth;
        internal float minHeight;
        internal float maxHeight;
        internal Rect rect = new Rect(0, 0, 0, 0);
        internal int stretchWidth;
        internal int stretchHeight;
        GUIStyle m_Style;

        // Nesting depth of the description being written.
        internal static int s_Indent;

        internal GUILayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style;
        }

        // Never null: a missing style is the empty one.
        internal GUIStyle style
        {
            get { return m_Style; }
            set
            {
                m_Style = value != null ? value : GUIStyle.none;
                ApplyStyleSizes(m_Style);
            }
        }

        internal virtual RectOffset margin
        {
            get { return m_Style.margin; }
        }

        // Whether margin is the style's own, which a layout pass may read once for many children.
        internal virtual bool marginIsStyles
        {
            get { return true; }
        }

        internal virtual void MeasureWidth()
        {
        }

        internal virtual void MeasureHeight()
        {
        }

        internal virtual void ArrangeHorizontally(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        internal virtual void ArrangeVertically(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        internal virtual void ApplyStyleSizes(GUIStyle style)
        {
            stretchWidth = style.fixedWidth == 0 && style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight == 0 && style.stretchHeight ? 1 : 0;
            m_Style = style;
        }

        // Applied in order: a constraint whose value has the wrong type throws after the earlier ones took.
        internal virtual void ApplyConstraints(GUILayoutConstraint[] constraints)
        {
            if (constraints == null)
                return;
            foreach (GUILayoutConstraint constraint in constraints)
            {
                switch (constraint.kind)
                {
                case (int)GUILayoutConstraintKind.FixedWidth:
                    minWidth = maxWidth = (float)constraint.value;
                    stretchWidth = 0;
                    break;
                case (int)GUILayoutConstraintKind.FixedHeight:
                    minHeight = maxHeight = (float)constraint.value;
                    stretchHeight = 0;
                    break;
                case (int)GUILayoutConstraintKind.MinWidth:
                    minWidth = (float)constraint.value;
                    if (maxWidth < minWidth)
                        maxWidth = minWidth;
                    break;
                case (int)GUILayoutConstraintKind.MaxWidth:
                    maxWidth = (float)constraint.value;
                    if (maxWidth < minWidth)
                        minWidth = maxWidth;
                    stretchWidth = 0;
                    break;
                case (int)GUILayoutConstraintKind.MinHeight:
                    minHeight = (float)constraint.value;
                    if (maxHeight < minHeight)
                        maxHeight = minHeight;
                    break;
                case (int)GUILayoutConstraintKind.MaxHeight:
                    maxHeight = (float)constraint.value;
                    if (maxHeight < minHeight)
                        minHeight = maxHeight;
                    stretchHeight = 0;
                    break;
                case (int)GUILayoutConstraintKind.StretchWidth:
                    stretchWidth = (int)constraint.value;
                    break;
                case (int)GUILayoutConstraintKind.StretchHeight:
                    stretchHeight = (int)constraint.value;
                    break;
                }
            }
            if (maxWidth != 0 && maxWidth < minWidth)
                maxWidth = minWidth;
            if (maxHeight != 0 && maxHeight < minHeight)
                maxHeight = minHeight;
        }

        internal static string Indentation(int units)
        {
            return new string(' ', units);
        }

        internal virtual string Describe()
        {
            StringBuilder text = new StringBuilder();
            text.Append(Indentation(s_Indent));
            text.AppendFormat("{0}-{1} (x:{2}-{3}, y:{4}-{5})", m_Style != null ? m_Style.name : "<no style>",
                              GetType(), rect.x, rect.x + rect.width, rect.y, rect.y + rect.height);
            text.Append("   -   W: ").Append(minWidth).Append('-').Append(maxWidth);
            if (stretchWidth != 0)
                text.Append('+');
            text.Append(", H: ").Append(minHeight).Append('-').Append(maxHeight);
            if (stretchHeight != 0)
                text.Append('+');
            return text.ToString();
        }

        public override string ToString()
        {
            return Describe();
        }
    }
}
