namespace HalvoEngine
{
    // Toolbars and selection grids: one control of buttons laid out in rows, one of them selected. A press
    // over a button takes the pointer; the release picks the button nearest to it, wherever it is.
    public sealed partial class GUI
    {
        // Segment styles are found in the skin by the style's name and one of these.
        const string kFirstSegmentSuffix = "left";
        const string kMiddleSegmentSuffix = "mid";
        const string kLastSegmentSuffix = "right";

        public static int Toolbar(Rect position, int selected, string[] texts)
        {
            return Toolbar(position, selected, GUIContent.FromTexts(texts), skin.button);
        }

        public static int Toolbar(Rect position, int selected, Texture[] images)
        {
            return Toolbar(position, selected, GUIContent.FromImages(images), skin.button);
        }

        public static int Toolbar(Rect position, int selected, GUIContent[] contents)
        {
            return Toolbar(position, selected, contents, skin.button);
        }

        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style)
        {
            return Toolbar(position, selected, GUIContent.FromTexts(texts), style);
        }

        public static int Toolbar(Rect position, int selected, Texture[] images, GUIStyle style)
        {
            return Toolbar(position, selected, GUIContent.FromImages(images), style);
        }

        public static int Toolbar(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            GUIStyle first, middle, last;
            FindSegmentStyles(ref style, out first, out middle, out last);
            return RunButtonGrid(position, selected, contents, contents.Length, style, first, middle, last);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount)
        {
            return SelectionGrid(position, selected, GUIContent.FromTexts(texts), xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount)
        {
            return SelectionGrid(position, selected, GUIContent.FromImages(images), xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, GUIContent[] content, int xCount)
        {
            return SelectionGrid(position, selected, content, xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style)
        {
            return SelectionGrid(position, selected, GUIContent.FromTexts(texts), xCount, style);
        }

        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount, GUIStyle style)
        {
            return SelectionGrid(position, selected, GUIContent.FromImages(images), xCount, style);
        }

        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount,
                                        GUIStyle style)
        {
            if (style == null)
                style = skin.button;
            return RunButtonGrid(position, selected, contents, xCount, style, style, style, style);
        }

        internal static void FindSegmentStyles(ref GUIStyle style, out GUIStyle first, out GUIStyle middle,
                                               out GUIStyle last)
        {
            GUISkin current = skin;
            if (style == null)
                style = current.button;
            string name = style.name;
            middle = current.TryFindStyle(name + kMiddleSegmentSuffix);
            if (middle == null)
                middle = style;
            first = current.TryFindStyle(name + kFirstSegmentSuffix);
            if (first == null)
                first = middle;
            last = current.TryFindStyle(name + kLastSegmentSuffix);
            if (last == null)
                last = middle;
        }

        internal static int GridSpacingWidth(int columns, GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            if (columns < 2)
                return 0;
            if (columns == 2)
                return Mathf.Max(first.margin.right, last.margin.left);
            int inner = Mathf.Max(middle.margin.left, middle.margin.right);
            return Mathf.Max(first.margin.right, middle.margin.left) + Mathf.Max(middle.margin.right, last.margin.left) +
                   inner * (columns - 3);
        }

        static GUIStyle ButtonStyle(int index, int count, GUIStyle style, GUIStyle first, GUIStyle middle,
                                    GUIStyle last)
        {
            if (count == 1)
                return style;
            if (index == 0)
                return first;
            if (index == count - 1)
                return last;
            return middle;
        }

        internal static Rect[] CalcButtonRects(Rect rect, int count, int columns, float elemWidth, float elemHeight,
                                               GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last,
                                               bool addBorders)
        {
            Rect[] rects = new Rect[count];
            float x = rect.x;
            float y = rect.y;
            int column = 0;
            int rowGap = Mathf.Max(style.margin.top, style.margin.bottom);
            for (int i = 0; i < count; ++i)
            {
                GUIStyle own = ButtonStyle(i, count, style, first, middle, last);
                Rect r = new Rect(x, y, elemWidth, elemHeight);
                if (addBorders)
                {
                    RectOffset margin = own.margin;
                    r = new Rect(r.x - margin.left, r.y - margin.top, r.width + margin.horizontal,
                                 r.height + margin.vertical);
                }
                float left = Mathf.Round(r.x);
                r.width = Mathf.Round(r.x + r.width) - left;
                r.x = left;
                rects[i] = r;
                GUIStyle next = i + 1 == count - 1 ? last : middle;
                x += elemWidth + Mathf.Max(own.margin.right, next.margin.left);
                ++column;
                if (column >= columns)
                {
                    column = 0;
                    x = rect.x;
                    y += elemHeight + rowGap;
                }
            }
            return rects;
        }

        internal static int PickGridButton(Rect[] rects, Vector2 point, bool findNearest)
        {
            for (int i = 0; i < rects.Length; ++i)
            {
                if (rects[i].Contains(point))
                    return i;
            }
            if (!findNearest)
                return -1;
            float best = 10000000.0f;
            int found = -1;
            for (int i = 0; i < rects.Length; ++i)
            {
                Rect r = rects[i];
                Vector2 clamped = new Vector2(Mathf.Clamp(point.x, r.xMin, r.xMax), Mathf.Clamp(point.y, r.yMin, r.yMax));
                float distance = (point - clamped).sqrMagnitude;
                if (distance < best)
                {
                    best = distance;
                    found = i;
                }
            }
            return found;
        }

        internal static int RunButtonGrid(Rect position, int selected, GUIContent[] contents, int columns,
                                          GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            GUIUtility.CheckOnGUI();
            int count = contents.Length;
            if (count == 0)
                return selected;
            int id = GUIUtility.GetControlID(s_ButtonGridHint, FocusType.Native, position);
            int rows = count / columns;
            if (count % columns != 0)
                ++rows;
            float hSpacing = GridSpacingWidth(columns, first, middle, last);
            float vSpacing = Mathf.Max(style.margin.top, style.margin.bottom) * (rows - 1);
            float elemWidth = (position.width - hSpacing) / columns;
            float elemHeight = (position.height - vSpacing) / rows;
            if (style.fixedWidth != 0)
                elemWidth = style.fixedWidth;
            if (style.fixedHeight != 0)
                elemHeight = style.fixedHeight;

            Event current = Event.current;
            switch (current.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(current.mousePosition) &&
                        PickGridButton(CalcButtonRects(position, count, columns, elemWidth, elemHeight, style, first,
                                                       middle, last, false),
                                       current.mousePosition, true) != -1)
                    {
                        GUIUtility.hotControl = id;
                        current.Use();
                    }
                    return selected;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl == id)
                        current.Use();
                    return selected;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != id)
                        return selected;
                    GUIUtility.hotControl = 0;
                    current.Use();
                    changed = true;
                    return PickGridButton(CalcButtonRects(position, count, columns, elemWidth, elemHeight, style,
                                                          first, middle, last, false),
                                          current.mousePosition, true);
                case EventType.Repaint:
                    DrawButtonGrid(position, id, selected, contents, columns, elemWidth, elemHeight, style, first,
                                   middle, last);
                    return selected;
                default:
                    return selected;
            }
        }

        static void DrawButtonGrid(Rect position, int id, int selected, GUIContent[] contents, int columns,
                                   float elemWidth, float elemHeight, GUIStyle style, GUIStyle first,
                                   GUIStyle middle, GUIStyle last)
        {
            int count = contents.Length;
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
            Rect local = new Rect(0, 0, position.width, position.height);
            Rect[] rects = CalcButtonRects(local, count, columns, elemWidth, elemHeight, style, first, middle, last,
                                           false);
            Vector2 mouse = Event.current.mousePosition;
            int hot = GUIUtility.hotControl;
            int over = PickGridButton(rects, mouse, id == hot);
            GUIUtility.mouseUsed = GUIUtility.mouseUsed || local.Contains(mouse);
            bool on = enabled;
            for (int i = 0; i < count; ++i)
            {
                if (i == selected)
                    continue;
                bool hover = i == over && (on || id == hot) && (hot == id || hot == 0);
                ButtonStyle(i, count, style, first, middle, last)
                    .Draw(rects[i], contents[i], hover, id == hot && on, false, false);
            }
            if (selected >= 0 && selected < count)
            {
                bool hover = selected == over && (on || id == hot) && (hot == id || hot == 0);
                bool active = id == hot || (selected == over && hot == 0);
                ButtonStyle(selected, count, style, first, middle, last)
                    .Draw(rects[selected], contents[selected], hover, active, true, false);
            }
            GUIClip.Pop();
        }
    }
}
