using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    public enum EventType
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        // Pointer-positioned kinds nothing here produces; the filter treats them as presses.
        PointerEvent1 = 9,
        PointerEvent2 = 10,
        Ignore = 11,
        Used = 12,
        // Kinds that carry a command name.
        CommandEvent1 = 13,
        CommandEvent2 = 14,
    }

    // A GUI event; the first field is the engine's event record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        internal IntPtr nativePtr;
        // False for an event that wraps one the engine owns.
        readonly bool m_Owned;

        static Event s_Current;
        static Event s_MasterEvent;

        public Event()
        {
            m_Owned = true;
            Init();
        }

        public Event(Event other)
        {
            if (other == null)
                throw new ArgumentException("An event can only be copied from another event, not from null.");
            m_Owned = true;
            InitCopy(other);
        }

        internal Event(IntPtr ptr)
        {
            InitPtr(ptr);
        }

        ~Event()
        {
            if (m_Owned)
                Cleanup();
        }

        public static Event current
        {
            get { return s_Current; }
            set
            {
                s_Current = value != null ? value : s_MasterEvent;
                if (s_Current != null)
                    Internal_SetNativeEvent(s_Current.nativePtr);
            }
        }

        // Called by name when the engine starts dispatching a new input event to the GUI.
        static void Internal_MakeMasterEventCurrent()
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event();
            s_Current = s_MasterEvent;
            Internal_SetNativeEvent(s_MasterEvent.nativePtr);
        }

        public Vector2 mousePosition
        {
            get { Vector2 value; Internal_GetMousePosition(out value); return value; }
            set { INTERNAL_CALL_Internal_SetMousePosition(this, ref value); }
        }

        public Vector2 delta
        {
            get { Vector2 value; Internal_GetMouseDelta(out value); return value; }
            set { INTERNAL_CALL_Internal_SetMouseDelta(this, ref value); }
        }

        public extern EventType rawType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern EventType type
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int button { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern EventModifiers modifiers
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern float pressure { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int clickCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern char character { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern string commandName { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern KeyCode keyCode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Touch input has no pointer ray: a fixed one, and setting it does nothing.
        public Ray pointerRay
        {
            get { return new Ray(Vector3.up, Vector3.up); }
            set { }
        }

        public bool shift { get { return HasModifier(EventModifiers.Shift); } set { SetModifier(EventModifiers.Shift, value); } }
        public bool control { get { return HasModifier(EventModifiers.Control); } set { SetModifier(EventModifiers.Control, value); } }
        public bool alt { get { return HasModifier(EventModifiers.Alt); } set { SetModifier(EventModifiers.Alt, value); } }
        public bool command { get { return HasModifier(EventModifiers.Command); } set { SetModifier(EventModifiers.Command, value); } }
        public bool numeric { get { return HasModifier(EventModifiers.Numeric); } set { SetModifier(EventModifiers.Numeric, value); } }
        public bool capsLock { get { return HasModifier(EventModifiers.CapsLock); } set { SetModifier(EventModifiers.CapsLock, value); } }
        public bool functionKey { get { return HasModifier(EventModifiers.FunctionKey); } }

        bool HasModifier(EventModifiers bit)
        {
            return (modifiers & bit) != 0;
        }

        void SetModifier(EventModifiers bit, bool on)
        {
            EventModifiers value = modifiers;
            modifiers = on ? value | bit : value & ~bit;
        }

        public bool isKey
        {
            get
            {
                EventType t = type;
                return t == EventType.KeyDown || t == EventType.KeyUp;
            }
        }

        public bool isMouse
        {
            get
            {
                EventType t = type;
                return t == EventType.MouseMove || t == EventType.MouseDown || t == EventType.MouseUp ||
                       t == EventType.MouseDrag;
            }
        }

        public override int GetHashCode()
        {
            int hash = 1;
            if (isKey)
                hash = (ushort)keyCode;
            if (isMouse)
                hash = mousePosition.GetHashCode();
            return unchecked(hash * 37) | (int)modifiers;
        }

        // Key events match by key code, pointer events by position; events of other kinds only match
        // themselves.
        public override bool Equals(object obj)
        {
            if (obj == null)
                return false;
            if (ReferenceEquals(this, obj))
                return true;
            if (obj.GetType() != GetType())
                return false;
            Event other = (Event)obj;
            if (type != other.type || modifiers != other.modifiers)
                return false;
            if (isKey)
                return keyCode == other.keyCode;
            if (isMouse)
                return mousePosition == other.mousePosition;
            return false;
        }

        public override string ToString()
        {
            EventType t = type;
            if (isKey)
            {
                if (character == '\0')
                    return string.Format("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}", t, modifiers, keyCode);
                return string.Format("Event:{0}   Character:{1}   Modifiers:{2}   KeyCode:{3}", t, (int)character,
                                     modifiers, keyCode);
            }
            if (isMouse)
                return string.Format("Event: {0}   Position: {1} Modifiers: {2}", t, mousePosition, modifiers);
            if (t == EventType.CommandEvent1 || t == EventType.CommandEvent2)
                return string.Format("Event: {0}  \"{1}\"", t, commandName);
            return t.ToString();
        }

        // The key event a short text names: modifier prefixes (# shift, ^ control, & alt, % command),
        // then a named key, one character or a KeyCode member name.
        public static Event FromKeyDescription(string key)
        {
            Event evt = new Event();
            evt.type = EventType.KeyDown;
            if (key == null || key == "")
                return evt;
            int index = 0;
            EventModifiers prefixes = EventModifiers.None;
            for (; index < key.Length; ++index)
            {
                char c = key[index];
                if (c == '#')
                    prefixes |= EventModifiers.Shift;
                else if (c == '^')
                    prefixes |= EventModifiers.Control;
                else if (c == '&')
                    prefixes |= EventModifiers.Alt;
                else if (c == '%')
                    prefixes |= EventModifiers.Command;
                else
                    break;
            }
            evt.modifiers = prefixes;
            string rest = key.Substring(index).ToLowerInvariant();
            NamedKey named;
            if (NamedKeys().TryGetValue(rest, out named))
            {
                evt.keyCode = named.code;
                if (named.character >= 0)
                    evt.character = (char)named.character;
                if (named.function > 0)
                    evt.modifiers |= EventModifiers.FunctionKey;
                else if (named.function < 0)
                    evt.modifiers &= ~EventModifiers.FunctionKey;
                return evt;
            }
            if (rest.Length == 1)
            {
                evt.character = rest[0];
                evt.keyCode = (KeyCode)rest[0];
                if (evt.modifiers != EventModifiers.None)
                    evt.character = '\0';
                return evt;
            }
            try
            {
                evt.keyCode = (KeyCode)Enum.Parse(typeof(KeyCode), rest, true);
            }
            catch (Exception)
            {
                Debug.LogError("Unable to find key name that matches '" + rest + "'");
            }
            return evt;
        }

        // character -1 leaves it; function +1 adds FunctionKey, -1 removes it, 0 leaves it.
        struct NamedKey
        {
            public KeyCode code;
            public int character;
            public int function;

            public NamedKey(KeyCode code, int character, int function)
            {
                this.code = code;
                this.character = character;
                this.function = function;
            }
        }

        static Dictionary<string, NamedKey> s_NamedKeyTable;

        static Dictionary<string, NamedKey> NamedKeys()
        {
            if (s_NamedKeyTable != null)
                return s_NamedKeyTable;
            Dictionary<string, NamedKey> table = new Dictionary<string, NamedKey>(49);
            for (int digit = 0; digit <= 9; ++digit)
                table["[" + digit + "]"] = new NamedKey((KeyCode)((int)KeyCode.Keypad0 + digit), '0' + digit, 0);
            table["[.]"] = new NamedKey(KeyCode.KeypadPeriod, '.', 0);
            table["[/]"] = new NamedKey(KeyCode.KeypadDivide, '/', 0);
            table["[-]"] = new NamedKey(KeyCode.KeypadMinus, '-', 0);
            table["[+]"] = new NamedKey(KeyCode.KeypadPlus, '+', 0);
            table["[=]"] = new NamedKey(KeyCode.KeypadEquals, '=', 0);
            table["[equals]"] = new NamedKey(KeyCode.KeypadEquals, '=', 0);
            table["[enter]"] = new NamedKey(KeyCode.KeypadEnter, 10, 0);
            table["up"] = new NamedKey(KeyCode.Up, -1, 1);
            table["down"] = new NamedKey(KeyCode.Down, -1, 1);
            table["left"] = new NamedKey(KeyCode.Left, -1, 1);
            table["right"] = new NamedKey(KeyCode.Right, -1, 1);
            table["insert"] = new NamedKey(KeyCode.Insert, -1, 1);
            table["home"] = new NamedKey(KeyCode.Home, -1, 1);
            table["end"] = new NamedKey(KeyCode.End, -1, 1);
            table["pgup"] = new NamedKey(KeyCode.PageUp, -1, 1);
            table["page up"] = new NamedKey(KeyCode.PageUp, -1, 1);
            table["pgdown"] = new NamedKey(KeyCode.PageDown, -1, 1);
            table["page down"] = new NamedKey(KeyCode.PageDown, -1, 1);
            table["backspace"] = new NamedKey(KeyCode.Backspace, -1, 1);
            table["delete"] = new NamedKey(KeyCode.Delete, -1, 1);
            table["tab"] = new NamedKey(KeyCode.Tab, -1, 0);
            for (int f = 1; f <= 15; ++f)
                table["f" + f] = new NamedKey((KeyCode)((int)KeyCode.F1 + f - 1), -1, 1);
            table["escape"] = new NamedKey(KeyCode.Escape, -1, 0);
            table["return"] = new NamedKey(KeyCode.Return, 10, -1);
            table["space"] = new NamedKey(KeyCode.Space, ' ', -1);
            s_NamedKeyTable = table;
            return table;
        }

        internal static int namedKeyCount
        {
            get { return NamedKeys().Count; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern EventType GetTypeForControl(int controlID);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Use();

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitCopy(Event other);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitPtr(IntPtr ptr);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetNativeEvent(IntPtr ptr);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_GetMousePosition(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_GetMouseDelta(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_SetMousePosition(Event self, ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_SetMouseDelta(Event self, ref Vector2 value);
    }
}
