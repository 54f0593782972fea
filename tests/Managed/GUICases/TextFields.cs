using System;
using HalvoEngine;

namespace HalvoCases.GUICases
{
    // Text fields, text areas and password fields over the on-screen keyboard, run inside OnGUI.
    public static class TextFields
    {
        static readonly Rect kFirst = new Rect(10, 10, 100, 20);
        static readonly Rect kSecond = new Rect(10, 40, 100, 20);
        static readonly Vector2 kInFirst = new Vector2(20, 15);
        static readonly Vector2 kInSecond = new Vector2(20, 45);
        static readonly Vector2 kOutside = new Vector2(500, 500);

        static int keyboardFieldId
        {
            get { return (int)GUIHost.Get(typeof(GUI), null, "keyboardTextFieldId"); }
        }

        static TextEditState StateOf(int id)
        {
            return (TextEditState)GUIUtility.FindControlState(typeof(TextEditState), id);
        }

        [Case]
        static void MaxLengthTruncatesInEveryEvent()
        {
            GUIStyle style = new GUIStyle();
            EventType[] types = { EventType.Layout, EventType.MouseMove, EventType.KeyDown, EventType.Repaint,
                                  EventType.MouseDown, EventType.ScrollWheel };
            foreach (EventType type in types)
            {
                string result = null;
                GUIProbe.Run(type, kOutside, () => { result = GUI.TextField(kFirst, "abcde", 3, style); });
                Check.Equal("abc", result, type + ": the first three characters");
                GUIProbe.Run(type, kOutside, () => { result = GUI.TextField(kFirst, "ab", 3, style); });
                Check.Equal("ab", result, type + ": a shorter text stays");
            }
            Check.Throws<ArgumentException>(() => GUI.TextField(kFirst, "a", new GUIStyle()), "outside OnGUI");
        }

        [Case]
        static void APressOutsideOpensNoKeyboard()
        {
            GUIStyle style = new GUIStyle();
            int before = keyboardFieldId;
            int hot = GUIUtility.hotControl;
            Event e = GUIProbe.Run(EventType.MouseDown, kOutside, () => GUI.TextField(kFirst, "text", style));
            Check.Equal(EventType.MouseDown, e.rawType, "the press is not used");
            Check.Equal(before, keyboardFieldId, "no field opened the keyboard");
            Check.Equal(hot, GUIUtility.hotControl, "the hot control stays");
        }

        [Case]
        static void TheKeyboardFollowsTheLastPressedField()
        {
            GUIStyle style = new GUIStyle();
            string first = "one", second = "two";
            Action body = () =>
            {
                first = GUI.TextField(kFirst, first, style);
                second = GUI.TextField(kSecond, second, style);
            };
            Event press = GUIProbe.Run(EventType.MouseDown, kInFirst, body);
            Check.Equal(EventType.Used, press.rawType, "the press is used");
            int firstId = keyboardFieldId;
            Check.Equal(firstId, GUIUtility.hotControl, "the field takes the pointer");
            Check.Equal(firstId, GUIUtility.keyboardControl, "and the keyboard focus");
            Check.NotNull(StateOf(firstId).keyboard, "the first field holds a keyboard");
            Check.Equal("one", GUIHost.KeyboardText(), "opened on the field's text");
            Check.That(!GUIHost.KeyboardMultiline(), "a single-line keyboard");

            GUIHost.TypeKeyboardText("uno");
            GUIProbe.Run(EventType.Repaint, kOutside, body);
            Check.Equal("uno", first, "a repaint copies the keyboard's text");
            Check.Equal("two", second, "into that field only");

            GUIProbe.Run(EventType.MouseDown, kInSecond, body);
            int secondId = keyboardFieldId;
            Check.NotEqual(firstId, secondId, "the second field opened the keyboard");
            Check.Null(StateOf(firstId).keyboard, "the first field lost its keyboard");
            GUIHost.TypeKeyboardText("dos");
            bool changed = true;
            GUIProbe.Run(EventType.Repaint, kOutside, () =>
            {
                body();
                changed = GUI.changed;
            });
            Check.Equal("uno", first, "the first field stops following the keyboard");
            Check.Equal("dos", second, "the second follows it");
            Check.That(!changed, "typing alone changes nothing");

            GUIHost.FinishKeyboard();
            GUIProbe.Run(EventType.Repaint, kOutside, () =>
            {
                body();
                changed = GUI.changed;
            });
            Check.That(changed, "the keyboard's completion marks the GUI changed");
            Check.Null(StateOf(secondId).keyboard, "and lets the keyboard go");
        }

        [Case]
        static void TheFourArgumentFormsSwapTheirLineMode()
        {
            GUIStyle style = new GUIStyle();
            GUISkin skin = GUIProbe.BuiltSkin();
            Func<Rect, string>[] forms = {
                r => GUI.TextField(r, "t", 5, style), r => GUI.TextArea(r, "t", 5, style),
                r => GUI.TextField(r, "t"), r => GUI.TextArea(r, "t"),
                r => GUI.TextField(r, "t", style), r => GUI.TextArea(r, "t", style),
                r => GUI.TextField(r, new GUIContent("t"), 5, style),
            };
            bool[] multiline = { true, false, false, true, false, true, false };
            for (int i = 0; i < forms.Length; ++i)
            {
                Func<Rect, string> form = forms[i];
                GUIProbe.Run(EventType.MouseDown, kInFirst, () =>
                {
                    GUI.skin = skin;
                    form(kFirst);
                });
                Check.Equal(multiline[i], GUIHost.KeyboardMultiline(), "form " + i);
            }
        }

        [Case]
        static void PasswordFieldsShowTheMaskOnlyWhereItIsSeen()
        {
            EventType[] masked = { EventType.Repaint, EventType.MouseDown };
            EventType[] plain = { EventType.Layout, EventType.MouseUp, EventType.KeyDown, EventType.Used };
            foreach (EventType type in masked)
                CheckMask(type, "****");
            foreach (EventType type in plain)
                CheckMask(type, "pw12");

            GUIStyle style = new GUIStyle();
            string password = "pw12";
            bool changed = false;
            Action body = () =>
            {
                password = GUI.PasswordField(kFirst, password, '*', style);
                changed = GUI.changed;
            };
            GUIProbe.Run(EventType.MouseDown, kInFirst, body);
            Check.Equal("pw12", GUIHost.KeyboardText(), "the keyboard gets the real password");
            Check.That(GUIHost.KeyboardSecure(), "as secure text");
            GUIHost.TypeKeyboardText("pw123");
            GUIProbe.Run(EventType.Repaint, kOutside, body);
            Check.Equal("pw12", password, "unfinished typing leaves the password");
            Check.That(!changed, "unchanged");
            GUIHost.FinishKeyboard();
            GUIProbe.Run(EventType.Repaint, kOutside, body);
            Check.Equal("pw123", password, "the finished keyboard's text");
            Check.That(changed, "changed");

            GUIProbe.Run(EventType.Layout, kOutside, () =>
            {
                GUI.changed = true;
                password = GUI.PasswordField(kFirst, password, '*', style);
                changed = GUI.changed;
            });
            Check.That(changed, "a change before the field stays");
        }

        static void CheckMask(EventType type, string expected)
        {
            Event e = new Event();
            e.type = type;
            Event saved = Event.current;
            Event.current = e;
            string shown = (string)GUIHost.Invoke(typeof(GUI), null, "MaskedPasswordText",
                                                  new[] { typeof(string), typeof(char) }, new object[] { "pw12", '*' });
            Event.current = saved;
            Check.Equal(expected, shown, type + ": shown text");
        }
    }
}
