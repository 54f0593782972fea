using System;
using HalvoEngine;

namespace HalvoCases.GUICases
{
    // Events over real native records: types through the filter, key descriptions, modifier properties,
    // equality, hashes and texts.
    public static class GUIEvents
    {
        [Case]
        static void NewAndUsedEventsReadTheirTypeThroughEveryView()
        {
            Event e = new Event();
            Check.Equal(EventType.Ignore, e.rawType, "a new record's raw type");
            Check.Equal(EventType.Ignore, e.type, "a new record's filtered type");
            e.type = EventType.MouseDown;
            GUI.enabled = false;
            Check.Equal(EventType.Ignore, e.type, "a press with the GUI disabled is hidden");
            Check.Equal(EventType.MouseDown, e.rawType, "the raw type stays");
            e.Use();
            Check.Equal(EventType.Used, e.rawType, "used, raw");
            Check.Equal(EventType.Used, e.type, "used, filtered while disabled");
            GUI.enabled = true;
            Check.Equal(EventType.Used, e.type, "used, filtered while enabled");
            Check.Equal("", e.commandName, "no command name reads as empty");
            e.commandName = "Copy";
            Check.Equal("Copy", new Event(e).commandName, "a copy keeps the command name");
            Check.Throws<ArgumentException>(() => new Event(null), "a copy of null");
        }

        struct KeyRow
        {
            public string description;
            public EventModifiers modifiers;
            public KeyCode key;
            public char character;
            public bool logged;

            public KeyRow(string description, EventModifiers modifiers, KeyCode key, char character, bool logged)
            {
                this.description = description;
                this.modifiers = modifiers;
                this.key = key;
                this.character = character;
                this.logged = logged;
            }
        }

        const EventModifiers kFn = EventModifiers.FunctionKey;

        static readonly KeyRow[] kKeyRows = {
            new KeyRow("%a", EventModifiers.Command, KeyCode.A, '\0', false),
            new KeyRow("a", EventModifiers.None, KeyCode.A, 'a', false),
            new KeyRow("A", EventModifiers.None, KeyCode.A, 'a', false),
            new KeyRow("#", EventModifiers.Shift, KeyCode.None, '\0', true),
            new KeyRow("return", EventModifiers.None, KeyCode.Return, '\n', false),
            new KeyRow("#return", EventModifiers.Shift, KeyCode.Return, '\n', false),
            new KeyRow("up", kFn, KeyCode.Up, '\0', false),
            new KeyRow("^#left", EventModifiers.Control | EventModifiers.Shift | kFn, KeyCode.Left, '\0', false),
            new KeyRow("&right", EventModifiers.Alt | kFn, KeyCode.Right, '\0', false),
            new KeyRow("[5]", EventModifiers.None, KeyCode.Keypad5, '5', false),
            new KeyRow("%[enter]", EventModifiers.Command, KeyCode.KeypadEnter, '\n', false),
            new KeyRow("[equals]", EventModifiers.None, KeyCode.KeypadEquals, '=', false),
            new KeyRow("[=]", EventModifiers.None, KeyCode.KeypadEquals, '=', false),
            new KeyRow("pgup", kFn, KeyCode.PageUp, '\0', false),
            new KeyRow("Page Down", kFn, KeyCode.PageDown, '\0', false),
            new KeyRow("f15", kFn, KeyCode.F15, '\0', false),
            new KeyRow("tab", EventModifiers.None, KeyCode.Tab, '\0', false),
            new KeyRow("space", EventModifiers.None, KeyCode.Space, ' ', false),
            new KeyRow("backspace", kFn, KeyCode.Backspace, '\0', false),
            new KeyRow("$", EventModifiers.None, KeyCode.Dollar, '$', false),
            new KeyRow("$home", EventModifiers.None, KeyCode.None, '\0', true),
            new KeyRow("leftshift", EventModifiers.None, KeyCode.LeftShift, '\0', false),
            new KeyRow("^joystick3button7", EventModifiers.Control, KeyCode.Joystick3Button7, '\0', false),
            new KeyRow("nosuchkey", EventModifiers.None, KeyCode.None, '\0', true),
            new KeyRow("", EventModifiers.None, KeyCode.None, '\0', false),
        };

        [Case]
        static void KeyDescriptionsMakeKeyDownEvents()
        {
            Host.StartCapture();
            foreach (KeyRow row in kKeyRows)
            {
                Event e = Event.FromKeyDescription(row.description);
                string label = "'" + row.description + "'";
                Check.Equal(EventType.KeyDown, e.type, label + " type");
                Check.Equal(row.modifiers, e.modifiers, label + " modifiers");
                Check.Equal(row.key, e.keyCode, label + " key code");
                Check.Equal((int)row.character, (int)e.character, label + " character");
                string log = Host.TakeLog();
                Check.Equal(row.logged, log.Length > 0, label + " logged: " + log);
            }
            Host.StopCapture();
            Check.Equal(49, (int)GUIHost.Get(typeof(Event), null, "namedKeyCount"), "the named keys");
            Check.Equal(16, System.Runtime.InteropServices.Marshal.SizeOf(Enum.GetUnderlyingType(typeof(KeyCode))) * 8,
                        "key codes are 16 bits");
            Check.Equal((KeyCode)323, KeyCode.Mouse0, "the input manager's mouse keys");
            Check.Equal((KeyCode)569, KeyCode.Joystick11Button19, "the last key of the table");
        }

        [Case]
        static void ModifierPropertiesTouchOnlyTheirBit()
        {
            Event e = new Event();
            e.modifiers = EventModifiers.Numeric | EventModifiers.FunctionKey;
            Func<bool>[] reads = { () => e.shift, () => e.control, () => e.alt, () => e.command, () => e.numeric,
                                   () => e.capsLock };
            Action<bool>[] writes = { v => e.shift = v, v => e.control = v, v => e.alt = v, v => e.command = v,
                                      v => e.numeric = v, v => e.capsLock = v };
            for (int bit = 0; bit < reads.Length; ++bit)
            {
                EventModifiers before = e.modifiers;
                EventModifiers mask = (EventModifiers)(1 << bit);
                writes[bit](true);
                Check.That(reads[bit](), "bit " + bit + " set");
                Check.Equal(before | mask, e.modifiers, "bit " + bit + " set alone");
                writes[bit](false);
                Check.That(!reads[bit](), "bit " + bit + " cleared");
                Check.Equal(before & ~mask, e.modifiers, "bit " + bit + " cleared alone");
            }
            Check.That(e.functionKey, "function key bit");
            Ray ray = e.pointerRay;
            Check.Equal(Vector3.up, ray.origin, "pointer ray origin");
            Check.Equal(Vector3.up, ray.direction, "pointer ray direction");
        }

        // Pointer events read their kind only while the pointer lies inside the GUI's clip, so they are
        // compared inside OnGUI.
        [Case]
        static void EqualityFollowsTheKindOfEvent()
        {
            GUIProbe.Run(EventType.Layout, CompareEvents);
        }

        static void CompareEvents()
        {
            Event a = Event.FromKeyDescription("a");
            Event b = Event.FromKeyDescription("a");
            b.character = 'A';
            Check.That(a.Equals(b), "key events with equal codes, characters aside");
            Check.Equal(a.GetHashCode(), b.GetHashCode(), "and equal hashes");
            Check.Equal(97 * 37, a.GetHashCode(), "a key's hash");
            Check.That(!a.Equals(Event.FromKeyDescription("%a")), "other modifiers");
            Check.That(!a.Equals(Event.FromKeyDescription("b")), "other key");
            Check.That(!a.Equals(null), "null");
            Check.That(!a.Equals("a"), "another type");

            Event r1 = new Event();
            r1.type = EventType.Repaint;
            Event r2 = new Event();
            r2.type = EventType.Repaint;
            Check.That(r1.Equals(r1), "a repaint equals itself");
            Check.That(!r1.Equals(r2), "two repaints never equal");
            Check.Equal(37, r1.GetHashCode(), "a repaint's hash");

            Event m1 = new Event();
            m1.type = EventType.MouseDown;
            m1.mousePosition = new Vector2(3, 4);
            Event m2 = new Event(m1);
            m2.mousePosition = new Vector2(3, 4.000001f);
            Check.That(m1.Equals(m2), "pointer events at one position");
            m2.mousePosition = new Vector2(3, 5);
            Check.That(!m1.Equals(m2), "pointer events apart");
            Check.Equal(unchecked(new Vector2(3, 4).GetHashCode() * 37), m1.GetHashCode(), "a press's hash");
        }

        [Case]
        static void TextsNameWhatTheKindCarries()
        {
            GUIProbe.Run(EventType.Layout, DescribeEvents);
        }

        static void DescribeEvents()
        {
            Event key = Event.FromKeyDescription("#a");
            string text = key.ToString();
            Check.That(text.Contains("KeyDown") && text.Contains("Shift") && text.Contains("A"), text);
            Event typed = Event.FromKeyDescription("a");
            Check.That(typed.ToString().Contains("97"), "a typed key names its character code: " + typed);
            Event press = new Event();
            press.type = EventType.MouseDown;
            press.mousePosition = new Vector2(7, 9);
            Check.That(press.ToString().Contains("MouseDown") && press.ToString().Contains("7"), press.ToString());
            Event command = new Event();
            command.type = EventType.CommandEvent1;
            command.commandName = "Paste";
            Check.That(command.ToString().Contains("Paste"), command.ToString());
            Event layout = new Event();
            layout.type = EventType.Layout;
            Check.Equal("Layout", layout.ToString(), "another kind: its name");
        }
    }
}
