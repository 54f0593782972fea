using System.Collections.Generic;
using System.Text;

namespace HalvoEngine
{
    // Items laid out one after another, top to bottom or left to right. Along the axis the children's sizes
    // and gaps add up; across it the widest child counts. A stack without a style of its own and without a
    // user-given width passes its children's outer margins on to its parent instead of absorbing them.
    internal class GUILayoutStack : GUILayoutItem
    {
        internal List<GUILayoutItem> children = new List<GUILayoutItem>();
        internal RectOffset ownMargin = new RectOffset();
        internal bool isVertical = true;
        // Set by code that builds layouts of its own (a window's group, a scroll view); the passes honour them.
#pragma warning disable 649
        internal bool resetCoordinates;
        internal float spacing;
        internal bool isWindow;
#pragma warning restore 649
        internal int windowID = -1;
        internal int cursor;
        internal int stretchableCountX = 100;
        internal int stretchableCountY = 100;
        internal bool userSpecifiedWidth;
        internal bool userSpecifiedHeight;
        internal float childMinWidth = 100;
        internal float childMaxWidth = 100;
        internal float childMinHeight = 100;
        internal float childMaxHeight = 100;

        internal GUILayoutStack() : base(0, 0, 0, 0, GUIStyle.none)
        {
        }

        internal override RectOffset margin
        {
            get { return ownMargin; }
        }

        internal override bool marginIsStyles
        {
            get { return false; }
        }

        // Back to the state of a new stack, keeping its objects: every layout event starts its roots afresh,
        // and a root taken again allocates nothing, neither here nor in the engine.
        internal void ResetForLayout()
        {
            children.Clear();
            isVertical = true;
            resetCoordinates = false;
            spacing = 0;
            isWindow = false;
            windowID = -1;
            cursor = 0;
            stretchableCountX = 100;
            stretchableCountY = 100;
            userSpecifiedWidth = false;
            userSpecifiedHeight = false;
            childMinWidth = childMaxWidth = childMinHeight = childMaxHeight = 100;
            minWidth = maxWidth = minHeight = maxHeight = 0;
            rect = new Rect(0, 0, 0, 0);
            style = GUIStyle.none;
        }

        internal void ResetCursor()
        {
            cursor = 0;
        }

        internal override void ApplyStyleSizes(GUIStyle style)
        {
            base.ApplyStyleSizes(style);
            RectOffset from = style.margin;
            ownMargin.left = from.left;
            ownMargin.right = from.right;
            ownMargin.top = from.top;
            ownMargin.bottom = from.bottom;
        }

        internal override void ApplyConstraints(GUILayoutConstraint[] constraints)
        {
            if (constraints == null)
                return;
            base.ApplyConstraints(constraints);
            foreach (GUILayoutConstraint constraint in constraints)
            {
                switch (constraint.kind)
                {
                case (int)GUILayoutConstraintKind.FixedWidth:
                case (int)GUILayoutConstraintKind.MinWidth:
                case (int)GUILayoutConstraintKind.MaxWidth:
                    userSpecifiedWidth = true;
                    break;
                case (int)GUILayoutConstraintKind.FixedHeight:
                case (int)GUILayoutConstraintKind.MinHeight:
                case (int)GUILayoutConstraintKind.MaxHeight:
                    userSpecifiedHeight = true;
                    break;
                case (int)GUILayoutConstraintKind.Spacing:
                    spacing = (int)constraint.value;
                    break;
                }
            }
        }

        bool HasOwnStyle
        {
            get { return !ReferenceEquals(style, GUIStyle.none); }
        }

        internal override void MeasureWidth()
        {
            GUIStyle own = style;
            if (children.Count == 0)
            {
                maxWidth = minWidth = own.padding.horizontal;
                return;
            }
            double sumMin = 0, sumMax = 0;
            stretchableCountX = 0;
            bool first = true;
            int leftMargin = 0, rightMargin = 0;
            GUILayoutMargins margins = new GUILayoutMargins();
            if (isVertical)
            {
                for (int i = 0; i < children.Count; ++i)
                {
                    GUILayoutItem child = children[i];
                    child.MeasureWidth();
                    int left, right;
                    margins.Horizontal(child, out left, out right);
                    if (!GUILayoutUtility.IsSpacer(child))
                    {
                        if (first)
                        {
                            leftMargin = left;
                            rightMargin = right;
                            first = false;
                        }
                        else
                        {
                            leftMargin = Mathf.Min(left, leftMargin);
                            rightMargin = Mathf.Min(right, rightMargin);
                        }
                        int horizontal = left + right;
                        sumMin = Mathf.Max((float)((double)child.minWidth + horizontal), (float)sumMin);
                        sumMax = Mathf.Max((float)((double)child.maxWidth + horizontal), (float)sumMax);
                    }
                    stretchableCountX += child.stretchWidth;
                }
                sumMin -= leftMargin + rightMargin;
                sumMax -= leftMargin + rightMargin;
            }
            else
            {
                int lastMargin = 0;
                for (int i = 0; i < children.Count; ++i)
                {
                    GUILayoutItem child = children[i];
                    child.MeasureWidth();
                    if (GUILayoutUtility.IsSpacer(child))
                    {
                        sumMin += child.minWidth;
                        sumMax += child.maxWidth;
                    }
                    else
                    {
                        int left, right;
                        margins.Horizontal(child, out left, out right);
                        int gap = 0;
                        if (first)
                            first = false;
                        else
                            gap = Mathf.Max(lastMargin, left);
                        sumMin += (double)child.minWidth + spacing + gap;
                        sumMax += (double)child.maxWidth + spacing + gap;
                        lastMargin = right;
                    }
                    stretchableCountX += child.stretchWidth;
                }
                sumMin -= spacing;
                sumMax -= spacing;
                int firstRight;
                margins.Horizontal(children[0], out leftMargin, out firstRight);
                rightMargin = lastMargin;
            }
            childMinWidth = (float)sumMin;
            childMaxWidth = (float)sumMax;

            int leftPadding = 0, rightPadding = 0;
            if (HasOwnStyle || userSpecifiedWidth)
            {
                RectOffset padding = own.padding;
                leftPadding = Mathf.Max(padding.left, leftMargin);
                rightPadding = Mathf.Max(padding.right, rightMargin);
            }
            else
            {
                ownMargin.left = leftMargin;
                ownMargin.right = rightMargin;
            }
            minWidth = Mathf.Max(minWidth, (float)((double)childMinWidth + leftPadding + rightPadding));
            if (maxWidth == 0)
            {
                stretchWidth += stretchableCountX + (own.stretchWidth ? 1 : 0);
                maxWidth = (float)((double)childMaxWidth + leftPadding + rightPadding);
            }
            else
            {
                stretchWidth = 0;
            }
            maxWidth = Mathf.Max(maxWidth, minWidth);
            float fixedWidth = own.fixedWidth;
            if (fixedWidth != 0)
            {
                minWidth = maxWidth = fixedWidth;
                stretchWidth = 0;
            }
        }

        // The width pass with the axes exchanged, except that children side by side do not add their
        // vertical margins to the height.
        internal override void MeasureHeight()
        {
            GUIStyle own = style;
            if (children.Count == 0)
            {
                maxHeight = minHeight = own.padding.vertical;
                return;
            }
            double sumMin = 0, sumMax = 0;
            stretchableCountY = 0;
            bool first = true;
            int topMargin = 0, bottomMargin = 0;
            GUILayoutMargins margins = new GUILayoutMargins();
            if (!isVertical)
            {
                for (int i = 0; i < children.Count; ++i)
                {
                    GUILayoutItem child = children[i];
                    child.MeasureHeight();
                    int top, bottom;
                    margins.Vertical(child, out top, out bottom);
                    if (!GUILayoutUtility.IsSpacer(child))
                    {
                        if (first)
                        {
                            topMargin = top;
                            bottomMargin = bottom;
                            first = false;
                        }
                        else
                        {
                            topMargin = Mathf.Min(top, topMargin);
                            bottomMargin = Mathf.Min(bottom, bottomMargin);
                        }
                        sumMin = Mathf.Max(child.minHeight, (float)sumMin);
                        sumMax = Mathf.Max(child.maxHeight, (float)sumMax);
                    }
                    stretchableCountY += child.stretchHeight;
                }
            }
            else
            {
                int lastMargin = 0;
                for (int i = 0; i < children.Count; ++i)
                {
                    GUILayoutItem child = children[i];
                    child.MeasureHeight();
                    if (GUILayoutUtility.IsSpacer(child))
                    {
                        sumMin += child.minHeight;
                        sumMax += child.maxHeight;
                    }
                    else
                    {
                        int top, bottom;
                        margins.Vertical(child, out top, out bottom);
                        int gap = 0;
                        if (first)
                            first = false;
                        else
                            gap = Mathf.Max(lastMargin, top);
                        sumMin += (double)child.minHeight + spacing + gap;
                        sumMax += (double)child.maxHeight + spacing + gap;
                        lastMargin = bottom;
                    }
                    stretchableCountY += child.stretchHeight;
                }
                sumMin -= spacing;
                sumMax -= spacing;
                int firstBottom;
                margins.Vertical(children[0], out topMargin, out firstBottom);
                bottomMargin = lastMargin;
            }
            childMinHeight = (float)sumMin;
            childMaxHeight = (float)sumMax;

            int topPadding = 0, bottomPadding = 0;
            if (HasOwnStyle || userSpecifiedHeight)
            {
                RectOffset padding = own.padding;
                topPadding = Mathf.Max(padding.top, topMargin);
                bottomPadding = Mathf.Max(padding.bottom, bottomMargin);
            }
            else
            {
                ownMargin.top = topMargin;
                ownMargin.bottom = bottomMargin;
            }
            minHeight = Mathf.Max(minHeight, (float)((double)childMinHeight + topPadding + bottomPadding));
            if (maxHeight == 0)
            {
                stretchHeight += stretchableCountY + (own.stretchHeight ? 1 : 0);
                maxHeight = (float)((double)childMaxHeight + topPadding + bottomPadding);
            }
            else
            {
                stretchHeight = 0;
            }
            maxHeight = Mathf.Max(maxHeight, minHeight);
            float fixedHeight = own.fixedHeight;
            if (fixedHeight != 0)
            {
                minHeight = maxHeight = fixedHeight;
                stretchHeight = 0;
            }
        }

        internal override void ArrangeHorizontally(float x, float width)
        {
            base.ArrangeHorizontally(x, width);
            if (resetCoordinates)
                x = 0;
            RectOffset padding = style.padding;
            if (isVertical)
            {
                if (HasOwnStyle)
                {
                    int padLeft = padding.left, padRight = padding.right;
                    GUILayoutMargins margins = new GUILayoutMargins();
                    for (int i = 0; i < children.Count; ++i)
                    {
                        GUILayoutItem child = children[i];
                        int left, right;
                        margins.Horizontal(child, out left, out right);
                        float offsetLeft = Mathf.Max(left, padLeft);
                        float childX = (float)((double)x + offsetLeft);
                        float childWidth = (float)((double)width - Mathf.Max(right, padRight) - offsetLeft);
                        PlaceAcross(child, childX, childWidth, true);
                    }
                }
                else
                {
                    RectOffset own = margin;
                    int ownLeft = own.left, ownRight = own.right;
                    float x1 = (float)((double)x - ownLeft);
                    float width1 = (float)((double)width + (ownLeft + ownRight));
                    GUILayoutMargins margins = new GUILayoutMargins();
                    for (int i = 0; i < children.Count; ++i)
                    {
                        GUILayoutItem child = children[i];
                        int left, right;
                        margins.Horizontal(child, out left, out right);
                        PlaceAcross(child, (float)((double)x1 + left), (float)((double)width1 - (left + right)), true);
                    }
                }
                return;
            }
            if (HasOwnStyle)
            {
                int padLeft = padding.left, padRight = padding.right;
                if (children.Count > 0)
                {
                    padLeft = Mathf.Max(padLeft, children[0].margin.left);
                    padRight = Mathf.Max(padRight, children[children.Count - 1].margin.right);
                }
                x = (float)((double)x + padLeft);
                width = (float)((double)width - (padRight + padLeft));
            }
            DistributeAlong(x, width, childMinWidth, childMaxWidth, stretchableCountX, true);
        }

        internal override void ArrangeVertically(float y, float height)
        {
            base.ArrangeVertically(y, height);
            if (children.Count == 0)
                return;
            if (resetCoordinates)
                y = 0;
            RectOffset padding = style.padding;
            if (!isVertical)
            {
                if (HasOwnStyle)
                {
                    int padTop = padding.top, padBottom = padding.bottom;
                    GUILayoutMargins margins = new GUILayoutMargins();
                    for (int i = 0; i < children.Count; ++i)
                    {
                        GUILayoutItem child = children[i];
                        int top, bottom;
                        margins.Vertical(child, out top, out bottom);
                        float offsetTop = Mathf.Max(top, padTop);
                        float childY = (float)((double)y + offsetTop);
                        float childHeight = (float)((double)height - Mathf.Max(bottom, padBottom) - offsetTop);
                        PlaceAcross(child, childY, childHeight, false);
                    }
                }
                else
                {
                    RectOffset own = margin;
                    int ownTop = own.top, ownBottom = own.bottom;
                    float y1 = (float)((double)y - ownTop);
                    float height1 = (float)((double)height + (ownTop + ownBottom));
                    GUILayoutMargins margins = new GUILayoutMargins();
                    for (int i = 0; i < children.Count; ++i)
                    {
                        GUILayoutItem child = children[i];
                        int top, bottom;
                        margins.Vertical(child, out top, out bottom);
                        PlaceAcross(child, (float)((double)y1 + top), (float)((double)height1 - (top + bottom)), false);
                    }
                }
                return;
            }
            if (HasOwnStyle)
            {
                int padTop = padding.top, padBottom = padding.bottom;
                padTop = Mathf.Max(padTop, children[0].margin.top);
                padBottom = Mathf.Max(padBottom, children[children.Count - 1].margin.bottom);
                y = (float)((double)y + padTop);
                height = (float)((double)height - (padBottom + padTop));
            }
            DistributeAlong(y, height, childMinHeight, childMaxHeight, stretchableCountY, false);
        }

        // A child across the stack's axis: stretching children take the whole size, the others their range.
        static void PlaceAcross(GUILayoutItem child, float position, float size, bool horizontally)
        {
            if (horizontally)
            {
                if (child.stretchWidth != 0)
                    child.ArrangeHorizontally(position, size);
                else
                    child.ArrangeHorizontally(position, Mathf.Clamp(size, child.minWidth, child.maxWidth));
            }
            else
            {
                if (child.stretchHeight != 0)
                    child.ArrangeVertically(position, size);
                else
                    child.ArrangeVertically(position, Mathf.Clamp(size, child.minHeight, child.maxHeight));
            }
        }

        // Children along the axis: each between its minimum and maximum by one shared fraction, plus its
        // stretch shares of what is left beyond every maximum. Positions and sizes are rounded for the
        // children while the running position keeps the fractions.
        void DistributeAlong(float position, float size, float sumMin, float sumMax, int stretchCount, bool horizontally)
        {
            float available = (float)((double)size - (double)spacing * (children.Count - 1));
            float t = 0;
            if (sumMin != sumMax)
                t = Mathf.Clamp((float)(((double)available - sumMin) / ((double)sumMax - sumMin)), 0, 1);
            float extra = 0;
            if (available > sumMax && stretchCount > 0)
                extra = (float)(((double)available - sumMax) / stretchCount);
            int lastMargin = 0;
            bool first = true;
            double at = position;
            GUILayoutMargins margins = new GUILayoutMargins();
            for (int i = 0; i < children.Count; ++i)
            {
                GUILayoutItem child = children[i];
                float childSize;
                if (horizontally)
                    childSize = (float)((double)Mathf.Lerp(child.minWidth, child.maxWidth, t) + (double)extra * child.stretchWidth);
                else
                    childSize = (float)((double)Mathf.Lerp(child.minHeight, child.maxHeight, t) + (double)extra * child.stretchHeight);
                if (!GUILayoutUtility.IsSpacer(child))
                {
                    int leading, trailing;
                    if (horizontally)
                        margins.Horizontal(child, out leading, out trailing);
                    else
                        margins.Vertical(child, out leading, out trailing);
                    if (first)
                    {
                        leading = 0;
                        first = false;
                    }
                    at = (float)(at + Mathf.Max(lastMargin, leading));
                    lastMargin = trailing;
                }
                if (horizontally)
                    child.ArrangeHorizontally(Mathf.Round((float)at), Mathf.Round(childSize));
                else
                    child.ArrangeVertically(Mathf.Round((float)at), Mathf.Round(childSize));
                at = (float)(at + childSize + spacing);
            }
        }

        internal override string Describe()
        {
            StringBuilder text = new StringBuilder();
            text.Append("").Append(base.Describe()).Append(" [").Append(childMinHeight).Append("]\n");
            int indent = s_Indent;
            s_Indent += 4;
            try
            {
                for (int i = 0; i < children.Count; ++i)
                    text.Append(children[i].Describe()).Append('\n');
            }
            finally
            {
                s_Indent -= 4;
            }
            text.Append(Indentation(indent)).Append(']');
            return text.ToString();
        }
    }
}
