using System;
using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Windows: declared by script code in every event, kept, ordered and called back by the engine's window
    // list, which runs each window's function through CallWindowDelegate.
    public sealed partial class GUI
    {
        public delegate void WindowFunction(int id);

        // The window keeps the skin current at its declaration; the overloads without a style take the
        // skin's window style.
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text)
        {
            return DoWindow(id, clientRect, func, GUIContent.Scratch(text), skin.window, s_Skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image)
        {
            return DoWindow(id, clientRect, func, GUIContent.Scratch(image), skin.window, s_Skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content)
        {
            return DoWindow(id, clientRect, func, content, skin.window, s_Skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, GUIContent.Scratch(text), style, s_Skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, GUIContent.Scratch(image), style, s_Skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, title, style, s_Skin, true);
        }

        // The window's rectangle for this frame: a window dragged or moved by its layout since its last
        // declaration keeps that rectangle this once.
        internal static Rect DoWindow(int id, Rect clientRect, WindowFunction func, GUIContent title,
                                      GUIStyle style, GUISkin skin, bool forceRectOnLayout)
        {
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, forceRectOnLayout);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title,
                                                  GUIStyle style, GUISkin skin, bool forceRectOnLayout);

        // Called by the engine's window list to run one window's function with the window's skin and layout
        // cache. A function that throws leaves its skin installed: the exception ends the whole GUI pass.
        internal static void CallWindowDelegate(WindowFunction func, int id, GUISkin skin, int forceRect,
                                                float width, float height, GUIStyle style)
        {
            GUILayoutUtility.SelectCache(id, true);
            GUISkin before = s_Skin;
            bool layout = Event.current != null && Event.current.type == EventType.Layout;
            if (layout)
            {
                GUILayoutConstraint[] constraints = null;
                if (forceRect != 0)
                    constraints = new[] { GUILayoutSize.Width(width), GUILayoutSize.Height(height) };
                GUILayoutUtility.BeginWindowLayout(id, style, constraints);
            }
            SetSkin(skin);
            if (func != null)
                func(id);
            if (layout)
                GUILayoutUtility.RunLayout();
            SetSkin(before);
        }

        // Makes the part position (window coordinates) of the running window a handle that drags it.
        public static void DragWindow(Rect position)
        {
            INTERNAL_CALL_DragWindow(ref position);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DragWindow(ref Rect position);

        // The whole window drags.
        public static void DragWindow()
        {
            DragWindow(new Rect(0, 0, 10000, 10000));
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusWindow(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnfocusWindow();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToFront(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToBack(int windowID);

        // The window pass moves the current layout cache and may change the matrix: both come back after it.
        internal static void BeginWindows(int skinMode, int editorWindowInstanceID)
        {
            GUILayoutStack topLevel = GUILayoutUtility.current.topLevel;
            System.Collections.Generic.Stack<GUILayoutStack> layoutGroups = GUILayoutUtility.current.layoutGroups;
            GUILayoutStack windows = GUILayoutUtility.current.windows;
            Matrix4x4 before = GUIClip.GetMatrix();
            Internal_BeginWindows();
            GUIClip.SetMatrix(before);
            GUILayoutUtility.current.topLevel = topLevel;
            GUILayoutUtility.current.layoutGroups = layoutGroups;
            GUILayoutUtility.current.windows = windows;
        }

        internal static void EndWindows()
        {
            GUILayoutStack topLevel = GUILayoutUtility.current.topLevel;
            System.Collections.Generic.Stack<GUILayoutStack> layoutGroups = GUILayoutUtility.current.layoutGroups;
            GUILayoutStack windows = GUILayoutUtility.current.windows;
            Internal_EndWindows();
            GUILayoutUtility.current.topLevel = topLevel;
            GUILayoutUtility.current.layoutGroups = layoutGroups;
            GUILayoutUtility.current.windows = windows;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_BeginWindows();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_EndWindows();
    }
}
