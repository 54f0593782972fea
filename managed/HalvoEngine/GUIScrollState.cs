namespace HalvoEngine
{
    // One scroll view's rectangles and offset, kept by control id between events.
    internal sealed class GUIScrollState
    {
        public Rect position;
        public Rect visibleRect;
        public Rect viewRect;
        public Vector2 scrollPosition;
        public bool apply;

        // Scrolls just enough for r to show; both corrections apply when r is larger than the view.
        public void RevealRect(Rect r)
        {
            Rect v = visibleRect;
            v.x += scrollPosition.x;
            v.y += scrollPosition.y;
            if (v.xMax < r.xMax)
                scrollPosition.x += r.xMax - v.xMax;
            if (r.x < v.x)
                scrollPosition.x -= v.x - r.x;
            if (v.yMax < r.yMax)
                scrollPosition.y += r.yMax - v.yMax;
            if (r.y < v.y)
                scrollPosition.y -= v.y - r.y;
            apply = true;
        }
    }
}
