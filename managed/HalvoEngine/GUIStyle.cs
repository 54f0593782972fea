using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // One state of a style: its background and text colour, held in an engine record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyleState
    {
        internal IntPtr nativePtr;
        // A state taken from a style keeps that style alive and never frees the record.
        readonly GUIStyle m_SourceStyle;

        public GUIStyleState()
        {
            Init();
        }

        internal GUIStyleState(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            nativePtr = source;
        }

        ~GUIStyleState()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        public Color textColor
        {
            get { Color value; INTERNAL_get_textColor(out value); return value; }
            set { INTERNAL_set_textColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_textColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_textColor(out Color value);
    }

    // A style of the immediate-mode GUI; the first field is the engine's style record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        [NonSerialized] internal IntPtr nativePtr;

        public GUIStyle()
        {
            Init();
        }

        ~GUIStyle()
        {
            Cleanup();
        }

        internal static IntPtr PointerOf(GUIStyle style)
        {
            if (style == null)
                throw new NullReferenceException();
            return style.nativePtr;
        }

        // Called by name once the style's serialized fields have been read.
        public void Apply()
        {
        }

        // The views are made on first read and kept: they point into this style's record, which lives as
        // long as the style, and they keep the style alive.
        [NonSerialized] GUIStyleState[] m_States;
        [NonSerialized] RectOffset[] m_Offsets;

        public GUIStyleState normal { get { return KeptState(0); } }
        public GUIStyleState hover { get { return KeptState(1); } }
        public GUIStyleState active { get { return KeptState(2); } }
        public GUIStyleState focused { get { return KeptState(3); } }
        public GUIStyleState onNormal { get { return KeptState(4); } }
        public GUIStyleState onHover { get { return KeptState(5); } }
        public GUIStyleState onActive { get { return KeptState(6); } }
        public GUIStyleState onFocused { get { return KeptState(7); } }

        public RectOffset border { get { return KeptOffset(0); } }
        public RectOffset margin { get { return KeptOffset(1); } }
        public RectOffset padding { get { return KeptOffset(2); } }
        public RectOffset overflow { get { return KeptOffset(3); } }

        GUIStyleState KeptState(int index)
        {
            if (m_States == null)
                m_States = new GUIStyleState[8];
            if (m_States[index] == null)
                m_States[index] = State(index);
            return m_States[index];
        }

        RectOffset KeptOffset(int index)
        {
            if (m_Offsets == null)
                m_Offsets = new RectOffset[4];
            if (m_Offsets[index] == null)
                m_Offsets[index] = Offset(index);
            return m_Offsets[index];
        }

        GUIStyleState State(int index)
        {
            return new GUIStyleState(this, GetStyleStatePtr(index));
        }

        RectOffset Offset(int index)
        {
            return new RectOffset(this, GetRectOffsetPtr(index));
        }

        static GUIStyle s_None;

        // The shared style with default values, made on first request.
        public static GUIStyle none
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }

        // Whether styles show the keyboard-focus look of text being edited.
        internal static bool drawKeyboardFocus = true;

        public override string ToString()
        {
            return string.Format("GUIStyle '{0}'", name);
        }

        public Vector2 contentOffset
        {
            get { Vector2 value; INTERNAL_get_contentOffset(out value); return value; }
            set { INTERNAL_set_contentOffset(ref value); }
        }

        internal Vector2 Internal_clipOffset
        {
            set { INTERNAL_set_Internal_clipOffset(ref value); }
        }

        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 size;
            Internal_CalcSize(PointerOf(this), content, out size);
            return size;
        }

        public float CalcHeight(GUIContent content, float width)
        {
            return Internal_CalcHeight(PointerOf(this), content, width);
        }

        public float lineHeight
        {
            get { return Mathf.Round(Internal_GetLineHeight(PointerOf(this))); }
        }

        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(PointerOf(this), ref position, content,
                                                               ref cursorPixelPosition);
        }

        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 result;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(PointerOf(this), ref position, content, cursorStringIndex,
                                                          out result);
            return result;
        }

        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, GUIContent.emptyContent, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.target = PointerOf(this);
            arguments.position = position;
            arguments.isHover = isHover ? 1 : 0;
            arguments.isActive = isActive ? 1 : 0;
            arguments.on = on ? 1 : 0;
            arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
            Internal_Draw(content, ref arguments);
        }

        public void Draw(Rect position, GUIContent content, int controlID)
        {
            Draw(position, content, controlID, false);
        }

        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            if (content == null)
            {
                Debug.LogError("GUIStyle.Draw was called with a null content; nothing is drawn.");
                return;
            }
            INTERNAL_CALL_Internal_Draw2(PointerOf(this), ref position, content, controlID, on);
        }

        // Only a repaint draws the cursor; the control id does not change how it looks.
        public void DrawCursor(Rect position, GUIContent content, int controlID, int character)
        {
            Event current = Event.current;
            if (current == null || current.type != EventType.Repaint)
                return;
            Color cursorColor = CursorColor();
            INTERNAL_CALL_Internal_DrawCursor(PointerOf(this), ref position, content, character, ref cursorColor);
        }

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter)
        {
            DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        internal void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                            int lastSelectedCharacter, bool drawSelectionAsComposition)
        {
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.target = PointerOf(this);
            arguments.position = position;
            arguments.firstPos = firstSelectedCharacter;
            arguments.lastPos = lastSelectedCharacter;
            arguments.cursorColor = CursorColor();
            arguments.selectionColor = CurrentSettings().selectionColor;
            Event current = Event.current;
            arguments.isHover = current != null && position.Contains(current.mousePosition) ? 1 : 0;
            arguments.isActive = controlID == GUIUtility.hotControl ? 1 : 0;
            arguments.on = 0;
            arguments.hasKeyboardFocus = controlID == GUIUtility.keyboardControl && drawKeyboardFocus ? 1 : 0;
            arguments.drawSelectionAsComposition = drawSelectionAsComposition ? 1 : 0;
            Internal_DrawWithTextSelection(content, ref arguments);
        }

        static GUISettings s_FallbackSettings;

        // The current skin's settings; before any skin became current, the default settings.
        static GUISettings CurrentSettings()
        {
            GUISkin skin = GUISkin.current;
            GUISettings settings = (object)skin != null ? skin.settings : null;
            if (settings != null)
                return settings;
            if (s_FallbackSettings == null)
                s_FallbackSettings = new GUISettings();
            return s_FallbackSettings;
        }

        static Color CursorColor()
        {
            return CursorColorAt(Time.realtimeSinceStartup, Internal_GetCursorFlashOffset());
        }

        // The cursor blinks from the last input event on: shown in the first half of each period, transparent
        // in the second; a period of 0 never blinks.
        internal static Color CursorColorAt(double realtime, double flashOffset)
        {
            GUISettings settings = CurrentSettings();
            double speed = settings.cursorFlashSpeed;
            // The remainder keeps the sign of the elapsed time, as C's fmod.
            double phase = speed != 0.0 ? ((realtime - flashOffset) % speed) / speed : 0.0;
            if (speed == 0.0 || phase < 0.5)
                return settings.cursorColor;
            return new Color(0.0f, 0.0f, 0.0f, 0.0f);
        }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern float fixedWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float fixedHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool stretchWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool stretchHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr GetStyleStatePtr(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr GetRectOffsetPtr(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_contentOffset(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_contentOffset(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_Internal_clipOffset(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CalcSize(IntPtr target, GUIContent content, out Vector2 ret);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_CalcHeight(IntPtr target, GUIContent content, float width);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetLineHeight(IntPtr target);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position, GUIContent content,
                                                                      ref Vector2 cursorPixelPosition);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position,
                                                                         GUIContent content, int cursorStringIndex,
                                                                         out Vector2 ret);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Draw(GUIContent content, ref Internal_DrawArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_Draw2(IntPtr style, ref Rect position, GUIContent content, int controlID,
                                                        bool on);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, GUIContent content, int pos,
                                                             ref Color cursorColor);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawWithTextSelection(GUIContent content,
                                                          ref Internal_DrawWithTextSelectionArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern float Internal_GetCursorFlashOffset();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetDefaultFont(Font font);
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawArguments
    {
        public IntPtr target;
        public Rect position;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawWithTextSelectionArguments
    {
        public IntPtr target;
        public Rect position;
        public int firstPos;
        public int lastPos;
        public Color cursorColor;
        public Color selectionColor;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
        public int drawSelectionAsComposition;
    }
}
