namespace HalvoEngine
{
    // The content of a scroll view: it may be larger than the view, so it reports a small minimum to its
    // parent and remembers its own range, reserving room for a scrollbar when the view is too small.
    internal sealed class GUIScrollLayoutStack : GUILayoutStack
    {
        // Given by the code that builds the scroll view's layout.
#pragma warning disable 649
        internal GUIStyle horizontalScrollbarStyle;
        internal GUIStyle verticalScrollbarStyle;
        internal float calcMinWidth;
        internal float calcMaxWidth;
        internal float calcMinHeight;
        internal float calcMaxHeight;
        internal float clientWidth;
        internal float clientHeight;
        internal bool allowHorizontalScroll = true;
        internal bool allowVerticalScroll = true;
        internal bool needsHorizontalScrollbar;
        internal bool needsVerticalScrollbar;
#pragma warning restore 649

        // A scroll view smaller than its content still shows at least this much of it.
        const float kMinimumScrollSize = 32;

        internal GUIScrollLayoutStack()
        {
        }

        // What a scrollbar takes from the view; nothing without a scrollbar style.
        float HorizontalBarHeight
        {
            get
            {
                GUIStyle bar = horizontalScrollbarStyle;
                return bar != null ? (float)((double)bar.fixedHeight + bar.margin.top) : 0;
            }
        }

        float VerticalBarWidth
        {
            get
            {
                GUIStyle bar = verticalScrollbarStyle;
                return bar != null ? (float)((double)bar.fixedWidth + bar.margin.left) : 0;
            }
        }

        internal override void MeasureWidth()
        {
            float wantedMin = minWidth, wantedMax = maxWidth;
            if (allowHorizontalScroll)
            {
                minWidth = 0;
                maxWidth = 0;
            }
            base.MeasureWidth();
            calcMinWidth = minWidth;
            calcMaxWidth = maxWidth;
            if (!allowHorizontalScroll)
                return;
            if (minWidth > kMinimumScrollSize)
                minWidth = kMinimumScrollSize;
            if (wantedMin != 0)
                minWidth = wantedMin;
            if (wantedMax != 0)
            {
                maxWidth = wantedMax;
                stretchWidth = 0;
            }
        }

        internal override void MeasureHeight()
        {
            float wantedMin = minHeight, wantedMax = maxHeight;
            if (allowVerticalScroll)
            {
                minHeight = 0;
                maxHeight = 0;
            }
            base.MeasureHeight();
            calcMinHeight = minHeight;
            calcMaxHeight = maxHeight;
            if (needsHorizontalScrollbar)
            {
                float bar = HorizontalBarHeight;
                minHeight = (float)((double)minHeight + bar);
                maxHeight = (float)((double)maxHeight + bar);
            }
            if (!allowVerticalScroll)
                return;
            if (minHeight > kMinimumScrollSize)
                minHeight = kMinimumScrollSize;
            if (wantedMin != 0)
                minHeight = wantedMin;
            if (wantedMax != 0)
            {
                maxHeight = wantedMax;
                stretchHeight = 0;
            }
        }

        internal override void ArrangeHorizontally(float x, float width)
        {
            float wanted = needsVerticalScrollbar ? (float)((double)width - VerticalBarWidth) : width;
            if (allowHorizontalScroll && wanted < calcMinWidth)
            {
                needsHorizontalScrollbar = true;
                minWidth = calcMinWidth;
                maxWidth = calcMaxWidth;
                base.ArrangeHorizontally(x, calcMinWidth);
                rect.width = width;
                clientWidth = calcMinWidth;
                return;
            }
            needsHorizontalScrollbar = false;
            if (allowHorizontalScroll)
            {
                minWidth = calcMinWidth;
                maxWidth = calcMaxWidth;
            }
            base.ArrangeHorizontally(x, wanted);
            rect.width = width;
            clientWidth = wanted;
        }

        internal override void ArrangeVertically(float y, float height)
        {
            float actual = needsHorizontalScrollbar ? (float)((double)height - HorizontalBarHeight) : height;
            if (allowVerticalScroll && actual < calcMinHeight)
            {
                if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
                {
                    // The content is too tall: a vertical scrollbar takes width, so the width runs again.
                    clientWidth = (float)((double)rect.width - VerticalBarWidth);
                    if (clientWidth < calcMinWidth)
                        clientWidth = calcMinWidth;
                    float outerWidth = rect.width;
                    ArrangeHorizontally(rect.x, clientWidth);
                    MeasureHeight();
                    rect.width = outerWidth;
                }
                float keptMin = minHeight, keptMax = maxHeight;
                minHeight = calcMinHeight;
                maxHeight = calcMaxHeight;
                base.ArrangeVertically(y, calcMinHeight);
                minHeight = keptMin;
                maxHeight = keptMax;
                rect.height = height;
                clientHeight = calcMinHeight;
                return;
            }
            if (allowVerticalScroll)
            {
                minHeight = calcMinHeight;
                maxHeight = calcMaxHeight;
            }
            base.ArrangeVertically(y, actual);
            rect.height = height;
            clientHeight = actual;
        }
    }
}
