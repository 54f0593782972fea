using System;

namespace HalvoEngine
{
    // Sliders, scrollbars with their arrow buttons, groups and scroll views. Groups and scroll views push a
    // clip, so what is drawn between a begin and its end is placed relative to the container.
    public sealed partial class GUI
    {
        const string kThumbSuffix = "thumb";
        const string kLeftButtonSuffix = "leftbutton";
        const string kRightButtonSuffix = "rightbutton";
        const string kUpButtonSuffix = "upbutton";
        const string kDownButtonSuffix = "downbutton";
        const float kScrollWheelStep = 20f;
        static readonly TimeSpan kArrowFirstRepeat = TimeSpan.FromMilliseconds(250);
        static readonly TimeSpan kArrowNextRepeat = TimeSpan.FromMilliseconds(30);

        // The local date and time the repeat timing reads; tests put a clock of their own here.
        internal static Func<DateTime> clock;
        internal static DateTime now { get { return clock != null ? clock() : DateTime.Now; } }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSlider(position, value, leftValue, rightValue, skin.horizontalSlider,
                                    skin.horizontalSliderThumb);
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue,
                                             GUIStyle slider, GUIStyle thumb)
        {
            int id = GUIUtility.GetControlID(s_SliderHint, FocusType.Native, position);
            return RunSlider(position, value, 0f, leftValue, rightValue, slider, thumb, true, id);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return VerticalSlider(position, value, topValue, bottomValue, skin.verticalSlider, skin.verticalSliderThumb);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue,
                                           GUIStyle slider, GUIStyle thumb)
        {
            int id = GUIUtility.GetControlID(s_SliderHint, FocusType.Native, position);
            return RunSlider(position, value, 0f, topValue, bottomValue, slider, thumb, false, id);
        }

        internal static float RunSlider(Rect position, float value, float size, float start, float end,
                                        GUIStyle slider, GUIStyle thumb, bool horiz, int id)
        {
            GUIUtility.CheckOnGUI();
            return new SliderHandler(position, value, size, start, end, slider, thumb, horiz, id).Handle();
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                                float rightValue)
        {
            GUISkin current = skin;
            return RunScrollbar(position, value, size, leftValue, rightValue, current.horizontalScrollbar,
                                current.horizontalScrollbarThumb, current.horizontalScrollbarLeftButton,
                                current.horizontalScrollbarRightButton, true);
        }

        // The thumb and the buttons are the skin's styles named after this one.
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                                float rightValue, GUIStyle style)
        {
            GUISkin current = skin;
            return RunScrollbar(position, value, size, leftValue, rightValue, style,
                                current.LookUpStyle(style.name + kThumbSuffix),
                                current.LookUpStyle(style.name + kLeftButtonSuffix),
                                current.LookUpStyle(style.name + kRightButtonSuffix), true);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue,
                                              float bottomValue)
        {
            GUISkin current = skin;
            return RunScrollbar(position, value, size, topValue, bottomValue, current.verticalScrollbar,
                                current.verticalScrollbarThumb, current.verticalScrollbarUpButton,
                                current.verticalScrollbarDownButton, false);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue,
                                              float bottomValue, GUIStyle style)
        {
            GUISkin current = skin;
            return RunScrollbar(position, value, size, topValue, bottomValue, style,
                                current.LookUpStyle(style.name + kThumbSuffix),
                                current.LookUpStyle(style.name + kUpButtonSuffix),
                                current.LookUpStyle(style.name + kDownButtonSuffix), false);
        }

        internal static float RunScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                                           GUIStyle style, GUIStyle thumb, GUIStyle minButton, GUIStyle maxButton,
                                           bool horiz)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_SliderHint, FocusType.Passive, position);
            Rect track;
            Rect minRect;
            Rect maxRect;
            if (horiz)
            {
                float minWidth = minButton.fixedWidth;
                float maxWidth = maxButton.fixedWidth;
                track = new Rect(position.x + minWidth, position.y, position.width - minWidth - maxWidth,
                                 position.height);
                minRect = new Rect(position.x, position.y, minWidth, position.height);
                maxRect = new Rect(position.xMax - maxWidth, position.y, maxWidth, position.height);
            }
            else
            {
                float minHeight = minButton.fixedHeight;
                float maxHeight = maxButton.fixedHeight;
                track = new Rect(position.x, position.y + minHeight, position.width,
                                 position.height - minHeight - maxHeight);
                minRect = new Rect(position.x, position.y, position.width, minHeight);
                maxRect = new Rect(position.x, position.yMax - maxHeight, position.width, maxHeight);
            }
            value = RunSlider(track, value, size, leftValue, rightValue, style, thumb, horiz, id);

            // Tested before the buttons can use the release.
            bool wasRelease = Event.current.type == EventType.MouseUp;
            float direction = leftValue < rightValue ? 1f : -1f;
            if (ScrollbarArrowButton(id, minRect, minButton))
                value -= arrowStepSize * direction;
            if (ScrollbarArrowButton(id, maxRect, maxButton))
                value += arrowStepSize * direction;
            if (wasRelease && Event.current.type == EventType.Used)
                heldScrollbarId = 0;

            if (leftValue < rightValue)
                return Mathf.Clamp(value, leftValue, rightValue - size);
            return Mathf.Clamp(value, rightValue, leftValue - size);
        }

        // One step at once, the next after 250 ms, then at most every 30 ms while held.
        static bool ScrollbarArrowButton(int scrollbarID, Rect rect, GUIStyle style)
        {
            bool pressed = RunRepeatButton(rect, GUIContent.emptyContent, style, FocusType.Passive);
            if (!pressed)
                return false;
            bool stepped = false;
            bool first = heldScrollbarId != scrollbarID;
            heldScrollbarId = scrollbarID;
            DateTime time = now;
            if (first)
            {
                stepped = true;
                nextArrowStepTime = time + kArrowFirstRepeat;
            }
            else if (time >= nextArrowStepTime)
            {
                stepped = true;
                nextArrowStepTime = time + kArrowNextRepeat;
            }
            if (Event.current.type == EventType.Repaint)
                InternalRepaintEditorWindow();
            return stepped;
        }

        public static void BeginGroup(Rect position) { BeginGroup(position, GUIContent.emptyContent, GUIStyle.none); }
        public static void BeginGroup(Rect position, string text) { BeginGroup(position, GUIContent.Scratch(text), GUIStyle.none); }
        public static void BeginGroup(Rect position, Texture image) { BeginGroup(position, GUIContent.Scratch(image), GUIStyle.none); }
        public static void BeginGroup(Rect position, GUIContent content) { BeginGroup(position, content, GUIStyle.none); }
        public static void BeginGroup(Rect position, GUIStyle style) { BeginGroup(position, GUIContent.emptyContent, style); }
        public static void BeginGroup(Rect position, string text, GUIStyle style) { BeginGroup(position, GUIContent.Scratch(text), style); }
        public static void BeginGroup(Rect position, Texture image, GUIStyle style) { BeginGroup(position, GUIContent.Scratch(image), style); }

        // Draws (and takes the pointer over it) only when it has a content or a style of its own.
        public static void BeginGroup(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BeginGroupHint, FocusType.Passive);
            if (!ReferenceEquals(content, GUIContent.emptyContent) || !ReferenceEquals(style, GUIStyle.none))
            {
                Event current = Event.current;
                if (current.type == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (position.Contains(current.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
        }

        public static void EndGroup()
        {
            GUIClip.Pop();
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            GUISkin current = skin;
            return BeginScrollView(position, scrollPosition, viewRect, false, false, current.horizontalScrollbar,
                                   current.verticalScrollbar, current.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            GUISkin current = skin;
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                   current.horizontalScrollbar, current.verticalScrollbar, current.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar,
                                   verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                   horizontalScrollbar, verticalScrollbar, null);
        }

        // Answers the scroll position to pass back next time; a scroll by the wheel or ScrollToRect arrives
        // through the view's state.
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                              GUIStyle background)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_ScrollviewHint, FocusType.Passive);
            GUIScrollState state = ScrollState(id);
            if (state.apply)
            {
                scrollPosition = state.scrollPosition;
                state.apply = false;
            }
            state.position = position;
            state.scrollPosition = scrollPosition;
            state.viewRect = viewRect;
            state.visibleRect = new Rect(viewRect.x, viewRect.y, position.width, position.height);
            openScrollViews.Push(state);

            Rect clipRect = position;
            Event current = Event.current;
            switch (current.type)
            {
                case EventType.Layout:
                    // The ids the bars take in other events, so the ids inside stay the same.
                    ReserveScrollbarIDs();
                    ReserveScrollbarIDs();
                    break;
                case EventType.Used:
                    break;
                default:
                    scrollPosition = RunScrollViewBars(state, position, scrollPosition, viewRect, alwaysShowHorizontal,
                                                       alwaysShowVertical, horizontalScrollbar, verticalScrollbar,
                                                       background, ref clipRect);
                    break;
            }
            Vector2 scrollOffset = new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x),
                                               Mathf.Round(-scrollPosition.y - viewRect.y));
            GUIClip.Push(clipRect, scrollOffset, Vector2.zero, false);
            return scrollPosition;
        }

        static GUIScrollState ScrollState(int id)
        {
            if (!s_ScrollStateFactoryRegistered)
            {
                GUIControlStateCache.RegisterFactory(typeof(GUIScrollState), () => new GUIScrollState());
                s_ScrollStateFactoryRegistered = true;
            }
            return (GUIScrollState)GUIUtility.GetControlState(typeof(GUIScrollState), id);
        }
        static bool s_ScrollStateFactoryRegistered;

        static void ReserveScrollbarIDs()
        {
            GUIUtility.GetControlID(s_SliderHint, FocusType.Passive);
            GUIUtility.GetControlID(s_RepeatButtonHint, FocusType.Passive);
            GUIUtility.GetControlID(s_RepeatButtonHint, FocusType.Passive);
        }

        // Which bars show, the background, and the bars themselves; shrinks the clip by the bars shown. The
        // state's visible size adds each bar's margin where the clip subtracts it.
        static Vector2 RunScrollViewBars(GUIScrollState state, Rect position, Vector2 scrollPosition, Rect viewRect,
                                         bool needH, bool needV, GUIStyle hStyle, GUIStyle vStyle,
                                         GUIStyle background, ref Rect clipRect)
        {
            if (needH || viewRect.width > clipRect.width)
            {
                state.visibleRect.height = position.height - hStyle.fixedHeight + hStyle.margin.top;
                clipRect.height -= hStyle.fixedHeight + hStyle.margin.top;
                needH = true;
            }
            if (needV || viewRect.height > clipRect.height)
            {
                state.visibleRect.width = position.width - vStyle.fixedWidth + vStyle.margin.left;
                clipRect.width -= vStyle.fixedWidth + vStyle.margin.left;
                needV = true;
                if (!needH && viewRect.width > clipRect.width)
                {
                    state.visibleRect.height = position.height - hStyle.fixedHeight + hStyle.margin.top;
                    clipRect.height -= hStyle.fixedHeight + hStyle.margin.top;
                    needH = true;
                }
            }

            Event current = Event.current;
            if (current.type == EventType.Repaint && background != null && !ReferenceEquals(background, GUIStyle.none))
                background.Draw(position, position.Contains(current.mousePosition), false, needH && needV, false);

            if (needH && !ReferenceEquals(hStyle, GUIStyle.none))
            {
                scrollPosition.x = HorizontalScrollbar(
                    new Rect(position.x, position.yMax - hStyle.fixedHeight, clipRect.width, hStyle.fixedHeight),
                    scrollPosition.x, clipRect.width, 0f, viewRect.width, hStyle);
            }
            else
            {
                ReserveScrollbarIDs();
                scrollPosition.x = !ReferenceEquals(hStyle, GUIStyle.none)
                                       ? 0f
                                       : Mathf.Clamp(scrollPosition.x, 0f, Mathf.Max(viewRect.width - position.width, 0f));
            }
            if (needV && !ReferenceEquals(vStyle, GUIStyle.none))
            {
                scrollPosition.y = VerticalScrollbar(
                    new Rect(clipRect.xMax + vStyle.margin.left, clipRect.y, vStyle.fixedWidth, clipRect.height),
                    scrollPosition.y, clipRect.height, 0f, viewRect.height, vStyle);
            }
            else
            {
                ReserveScrollbarIDs();
                scrollPosition.y = !ReferenceEquals(vStyle, GUIStyle.none)
                                       ? 0f
                                       : Mathf.Clamp(scrollPosition.y, 0f, Mathf.Max(viewRect.height - position.height, 0f));
            }
            return scrollPosition;
        }

        public static void EndScrollView()
        {
            EndScrollView(true);
        }

        // Without a matching begin the stack is empty: InvalidOperationException.
        public static void EndScrollView(bool handleScrollWheel)
        {
            GUIScrollState state = openScrollViews.Peek();
            GUIUtility.CheckOnGUI();
            GUIClip.Pop();
            openScrollViews.Pop();
            Event current = Event.current;
            if (handleScrollWheel && current.type == EventType.ScrollWheel && state.position.Contains(current.mousePosition))
            {
                Vector2 delta = current.delta;
                state.scrollPosition.x = Mathf.Clamp(state.scrollPosition.x + delta.x * kScrollWheelStep, 0f,
                                                     state.viewRect.width - state.visibleRect.width);
                state.scrollPosition.y = Mathf.Clamp(state.scrollPosition.y + delta.y * kScrollWheelStep, 0f,
                                                     state.viewRect.height - state.visibleRect.height);
                state.apply = true;
                current.Use();
            }
        }

        // The innermost open scroll view scrolls so that position (in the current clip's coordinates) shows.
        public static void ScrollToRect(Rect position)
        {
            GUIScrollState top = TopScrollView();
            if (top != null)
                top.RevealRect(GUIClip.Unclip(position));
        }

        internal static GUIScrollState TopScrollView()
        {
            return openScrollViews.Count != 0 ? openScrollViews.Peek() : null;
        }
    }
}
