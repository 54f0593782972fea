using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.ExceptionServices;
using HalvoEngine;

namespace HalvoCases
{
    // GUI services of the case host (tests/Managed/GUIHostServices.cpp) and reflection onto the engine
    // assembly's internal GUI members.
    public static class GUIHost
    {
        // A new instance bound to an engine object, as a stored skin is when it loads.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ScriptableObject NewScriptableObject(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLineSpacing(Font font, float spacing);

        // The text length of the content the last drawing or measuring call handed the native style.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TempContentLength();

        // The text (null when empty), tooltip (null when empty) and image id of that content.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TempContentText();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TempContentTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TempContentImage();

        // One OnGUI call of the behaviour for the current event, begun and ended as the GUI manager does;
        // true when the event ended used.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool RunOnGUI(MonoBehaviour behaviour);

        // The on-screen keyboard's open request: the text it was opened on (or typed since), its flags.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string KeyboardText();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool KeyboardMultiline();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool KeyboardSecure();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TypeKeyboardText(string text);
        // The request's Done button.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FinishKeyboard();

        // The input method's composition (an input manager is made for it) and where the GUI put its cursor.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetCompositionString(string text);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_compositionCursorPos(out Vector2 position);
        public static Vector2 CompositionCursorPos
        {
            get { Vector2 position; INTERNAL_get_compositionCursorPos(out position); return position; }
        }

        const BindingFlags kAny =
            BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.Instance;

        public static GUISkin NewSkin()
        {
            return (GUISkin)NewScriptableObject(typeof(GUISkin));
        }

        // The member's own exception, not the reflection wrapper.
        public static object Invoke(Type type, object target, string name, Type[] parameters, object[] args)
        {
            MethodInfo method = type.GetMethod(name, kAny, null, parameters, null);
            if (method == null)
                throw new MissingMethodException(type.Name, name);
            try
            {
                return method.Invoke(target, args);
            }
            catch (TargetInvocationException e)
            {
                ExceptionDispatchInfo.Capture(e.InnerException).Throw();
                throw;
            }
        }

        public static object Get(Type type, object target, string name)
        {
            PropertyInfo property = type.GetProperty(name, kAny);
            if (property != null)
                return property.GetValue(target, null);
            FieldInfo field = type.GetField(name, kAny);
            if (field == null)
                throw new MissingFieldException(type.Name, name);
            return field.GetValue(target);
        }

        public static void SetField(Type type, object target, string name, object value)
        {
            FieldInfo field = type.GetField(name, kAny);
            if (field == null)
                throw new MissingFieldException(type.Name, name);
            field.SetValue(target, value);
        }

        public static GUIStyle LookUpStyle(GUISkin skin, string name)
        {
            return (GUIStyle)Invoke(typeof(GUISkin), skin, "LookUpStyle", new[] { typeof(string) }, new object[] { name });
        }

        public static GUIStyle TryFindStyle(GUISkin skin, string name)
        {
            return (GUIStyle)Invoke(typeof(GUISkin), skin, "TryFindStyle", new[] { typeof(string) }, new object[] { name });
        }

        public static void Activate(GUISkin skin)
        {
            Invoke(typeof(GUISkin), skin, "Activate", Type.EmptyTypes, null);
        }

        public static GUISkin CurrentSkin
        {
            get { return (GUISkin)Get(typeof(GUISkin), null, "current"); }
            set { SetField(typeof(GUISkin), null, "current", value); }
        }

        public static GUIStyle ErrorStyle
        {
            get { return (GUIStyle)Get(typeof(GUISkin), null, "error"); }
        }

        // An event of that type made current for the GUI.
        public static Event CurrentEventOfType(EventType type)
        {
            Event e = new Event();
            e.type = type;
            Event.current = e;
            return e;
        }
    }
}
