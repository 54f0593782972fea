using System;
using HalvoEngine;

namespace HalvoBindingTests
{
    // Callers of the GUI, style and event externs, as OnGUI code calls them.
    public static class GUICalls
    {
        const System.Reflection.BindingFlags kAny = System.Reflection.BindingFlags.NonPublic |
                                                   System.Reflection.BindingFlags.Public |
                                                   System.Reflection.BindingFlags.Static;

        // A static member the engine keeps internal, called as the engine's own classes call it.
        static object Internal(Type type, string name, params object[] args)
        {
            try
            {
                return type.GetMethod(name, kAny).Invoke(null, args);
            }
            catch (System.Reflection.TargetInvocationException e)
            {
                System.Runtime.ExceptionServices.ExceptionDispatchInfo.Capture(e.InnerException).Throw();
                throw;
            }
        }

        static object InternalInstance(object target, string name, params object[] args)
        {
            try
            {
                return target.GetType()
                    .GetMethod(name, System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                    .Invoke(target, args);
            }
            catch (System.Reflection.TargetInvocationException e)
            {
                System.Runtime.ExceptionServices.ExceptionDispatchInfo.Capture(e.InnerException).Throw();
                throw;
            }
        }

        // What the action raised while the handle's pointer was null; the record is handed back after.
        static string FailureWithoutPointer(object handle, Action action)
        {
            System.Reflection.FieldInfo field = handle.GetType().GetField(
                "nativePtr", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            object saved = field.GetValue(handle);
            field.SetValue(handle, IntPtr.Zero);
            string failure = Failure(action);
            field.SetValue(handle, saved);
            return failure;
        }

        // "<exception class>:<message>" of what the action raised, or "" when it ran.
        static string Failure(Action action)
        {
            try
            {
                action();
                return "";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ":" + e.Message;
            }
        }

        public static int[] PermanentIDs()
        {
            return new int[] { GUIUtility.GetPermanentControlID(), GUIUtility.GetPermanentControlID() };
        }

        public static Rect WindowRect(int id)
        {
            return (Rect)Internal(typeof(GUILayoutUtility), "GetWindowRect", id);
        }

        // Makes the window, moves it, and answers its rectangle.
        public static Rect MoveWindow(int id, Rect first, Rect moved)
        {
            GUI.Window(id, first, null, new GUIContent("title"), new GUIStyle());
            Internal(typeof(GUILayoutUtility), "Internal_MoveWindow", id, moved);
            return (Rect)Internal(typeof(GUILayoutUtility), "GetWindowRect", id);
        }

        public static void SetTooltip(string text)
        {
            GUI.tooltip = text;
        }

        public static string Tooltip()
        {
            return (string)Internal(typeof(GUI), "Internal_GetTooltip");
        }

        public static string MouseTooltip()
        {
            return (string)Internal(typeof(GUI), "Internal_GetMouseTooltip");
        }

        public static Rect UnclipRect(Rect rect)
        {
            return GUIClip.Unclip(rect);
        }

        public static Vector2 UnclipPoint(Vector2 point)
        {
            return GUIClip.Unclip(point);
        }

        public static Vector2 ClipPoint(Vector2 point)
        {
            return GUIClip.Clip(point);
        }

        public static void PushClip(Rect rect, Vector2 scroll)
        {
            Internal(typeof(GUIClip), "Push", rect, scroll, Vector2.zero, false);
        }

        public static void PopClip()
        {
            Internal(typeof(GUIClip), "Pop");
        }

        public static Matrix4x4 RoundTripMatrix(Matrix4x4 matrix)
        {
            Internal(typeof(GUIClip), "SetMatrix", matrix);
            return (Matrix4x4)Internal(typeof(GUIClip), "GetMatrix");
        }

        // Names a control, focuses it by name, then focuses a name no control has.
        public static object[] FocusByName(string name, string unknown)
        {
            GUI.SetNextControlName(name);
            int id = GUIUtility.GetControlID(FocusType.Keyboard);
            GUI.FocusControl(name);
            int focused = GUIUtility.keyboardControl;
            string focusedName = GUI.GetNameOfFocusedControl();
            GUI.FocusControl(unknown);
            return new object[] { id, focused, focusedName, GUIUtility.keyboardControl, GUI.GetNameOfFocusedControl() };
        }

        public static string CopyBuffer(string text)
        {
            GUIUtility.systemCopyBuffer = text;
            return GUIUtility.systemCopyBuffer;
        }

        public static bool SkinIsNull(int number)
        {
            return Internal(typeof(GUIUtility), "Internal_LoadSkin", number, typeof(GUISkin)) == null;
        }

        public static Color RoundTripColors(Color color, Color background, Color content)
        {
            GUI.color = color;
            GUI.backgroundColor = background;
            GUI.contentColor = content;
            return new Color(GUI.color.r, GUI.backgroundColor.g, GUI.contentColor.b, GUI.color.a);
        }

        public static object[] Flags(bool enabled, bool changed, int depth, int hot, bool mouseUsed)
        {
            GUI.enabled = enabled;
            GUI.changed = changed;
            GUI.depth = depth;
            GUIUtility.hotControl = hot;
            typeof(GUIUtility).GetProperty("mouseUsed", kAny).SetValue(null, mouseUsed, null);
            return new object[] { GUI.enabled, GUI.changed, GUI.depth, GUIUtility.hotControl,
                                  typeof(GUIUtility).GetProperty("mouseUsed", kAny).GetValue(null, null),
                                  GUISettingsFlashSpeed(), typeof(GUI).GetProperty("usePageScrollbars", kAny).GetValue(null, null) };
        }

        static float GUISettingsFlashSpeed()
        {
            return new GUISettings().cursorFlashSpeed;
        }

        // One button of an OnGUI pass given a mouse event: whether it was clicked and whether it used the event.
        public static bool[] Button(int type, Rect rect, Vector2 at)
        {
            Event e = Event.current;
            e.type = (EventType)type;
            e.mousePosition = at;
            bool clicked = GUI.Button(rect, new GUIContent("ok"), new GUIStyle());
            return new bool[] { clicked, e.rawType == EventType.Used };
        }

        static GUIStyle s_KeptStyle;

        // Handles nothing keeps: count owned ones of each kind, and count states and offsets borrowed from
        // one style that stays alive.
        public static void DropHandles(int count)
        {
            s_KeptStyle = new GUIStyle();
            for (int i = 0; i < count; ++i)
            {
                new GUIStyle();
                new GUIStyleState();
                new RectOffset();
                new Event();
                GUIStyleState borrowedState = s_KeptStyle.hover;
                RectOffset borrowedOffset = s_KeptStyle.padding;
                borrowedOffset.left = i;
                borrowedState.textColor = new Color(1, 1, 1, 1);
            }
        }

        public static void ForgetKeptStyle()
        {
            s_KeptStyle = null;
        }

        // Frees a handle's record now; its finaliser then finds nothing to free.
        public static void Release(object handle)
        {
            InternalInstance(handle, "Cleanup");
        }

        // Frees the handles nothing holds any more, the master event's among them.
        public static void CollectHandles()
        {
            typeof(Event).GetField("s_MasterEvent", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static)
                .SetValue(null, null);
            typeof(Event).GetField("s_Current", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static)
                .SetValue(null, null);
            for (int i = 0; i < 2; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
        }

        // Rect offsets

        public static Rect[] AddRemove(int left, int right, int top, int bottom, Rect rect)
        {
            RectOffset offset = new RectOffset(left, right, top, bottom);
            return new Rect[] { offset.Add(rect), offset.Remove(rect) };
        }

        public static int[] Sums(int left, int right, int top, int bottom)
        {
            RectOffset offset = new RectOffset(left, right, top, bottom);
            return new int[] { offset.horizontal, offset.vertical, offset.left, offset.right, offset.top, offset.bottom };
        }

        // Styles

        public static GUIStyle NewStyle()
        {
            return new GUIStyle();
        }

        public static string StyleStateFailure(int index)
        {
            GUIStyle style = new GUIStyle();
            return Failure(() => { GUIStyleState unused = PickState(style, index); });
        }

        static GUIStyleState PickState(GUIStyle style, int index)
        {
            switch (index)
            {
            case 0: return style.normal;
            case 7: return style.onFocused;
            default:
                // Reaches the native index check the properties never pass.
                return (GUIStyleState)InternalInstance(style, "State", index);
            }
        }

        public static string RectOffsetFailure(int index)
        {
            GUIStyle style = new GUIStyle();
            return Failure(() =>
            {
                InternalInstance(style, "Offset", index);
            });
        }

        // The padding as the style holds it after writing through the offset taken from it.
        public static int[] PaddingThroughStyle()
        {
            GUIStyle style = new GUIStyle();
            style.padding.left = 5;
            style.padding.bottom = 9;
            return new int[] { style.padding.left, style.padding.bottom, style.margin.left };
        }

        public static string NullStyleNameFailure()
        {
            GUIStyle style = new GUIStyle();
            return FailureWithoutPointer(style, () => { string unused = style.name; });
        }

        public static object[] StyleFields(string name)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            style.stretchWidth = false;
            style.stretchHeight = true;
            style.contentOffset = new Vector2(3, 4);
            return new object[] { style.name, style.stretchWidth, style.stretchHeight, style.contentOffset.x,
                                  style.contentOffset.y, style.fixedWidth };
        }

        public static Vector2 CalcSize(int paddingLeft, string text)
        {
            GUIStyle style = new GUIStyle();
            style.padding.left = paddingLeft;
            return style.CalcSize(new GUIContent(text));
        }

        // Events

        public static Event NewEvent()
        {
            return new Event();
        }

        public static int KeyCodeAfter(int value)
        {
            Event e = new Event();
            e.keyCode = unchecked((KeyCode)value);
            return (int)e.keyCode;
        }

        public static object[] CommandNames(string name)
        {
            Event e = new Event();
            string fresh = e.commandName;
            e.commandName = name;
            Event copy = new Event(e);
            e.commandName = null;
            return new object[] { fresh, copy.commandName, e.commandName };
        }

        // Raw type, filtered type and the type for a control of one event of the given raw type.
        public static int[] Types(int raw, bool enabled, int controlID)
        {
            Event e = new Event();
            e.type = (EventType)raw;
            GUI.enabled = enabled;
            int[] result = new int[] { (int)e.rawType, (int)e.type, (int)e.GetTypeForControl(controlID) };
            GUI.enabled = true;
            return result;
        }

        public static int[] UseWhileDisabled()
        {
            Event e = new Event();
            e.type = EventType.MouseDown;
            GUI.enabled = false;
            e.Use();
            int[] result = new int[] { (int)e.rawType, (int)e.type };
            GUI.enabled = true;
            return result;
        }

        public static string NullEventFailure()
        {
            Event e = new Event();
            return FailureWithoutPointer(e, () => { e.Use(); });
        }

        public static string CopyOfNullEventFailure()
        {
            Event e = new Event();
            return FailureWithoutPointer(e, () => { Event copy = new Event(e); });
        }

        public static Vector2[] MouseFields(Vector2 position, Vector2 delta)
        {
            Event e = new Event();
            e.mousePosition = position;
            e.delta = delta;
            e.button = 2;
            e.clickCount = 3;
            e.pressure = 0.5f;
            e.character = 'x';
            return new Vector2[] { e.mousePosition, e.delta, new Vector2(e.button, e.clickCount),
                                   new Vector2(e.pressure, e.character) };
        }

        public static void MakeMasterEventCurrent()
        {
            Internal(typeof(Event), "Internal_MakeMasterEventCurrent");
        }
    }
}
