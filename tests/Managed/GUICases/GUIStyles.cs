using System;
using HalvoEngine;

namespace HalvoCases.GUICases
{
    // Styles on the managed side: their kept views, rounded line height, the empty style, which calls reach
    // the native style, and the cursor's blink.
    public static class GUIStyles
    {
        static readonly Rect kRect = new Rect(10, 20, 100, 30);

        [Case]
        static void ViewsAreKeptAndWriteTheStylesRecord()
        {
            GUIStyle style = new GUIStyle();
            Check.That(ReferenceEquals(style.normal, style.normal), "normal read twice");
            Check.That(ReferenceEquals(style.margin, style.margin), "margin read twice");
            Check.That(ReferenceEquals(style.padding, style.padding), "padding read twice");
            Check.That(!ReferenceEquals(style.margin, style.padding), "margin and padding are two views");

            Color red = new Color(1, 0, 0, 1);
            style.normal.textColor = red;
            Check.Equal(red, style.normal.textColor, "the normal state holds the written colour");
            Check.Equal(new Color(0, 0, 0, 1), style.hover.textColor, "the hover state keeps its own colour");
            Check.NotEqual(red, new GUIStyle().normal.textColor, "another style's normal state is its own");
            style.padding.left = 7;
            style.margin.left = 3;
            Check.Equal(7, style.padding.left, "the padding holds its write");
            Check.Equal(3, style.margin.left, "the margin holds its write");
        }

        [Case]
        static void LineHeightIsRoundedToEven()
        {
            Font font = FontHost.MakeBitmapFont();
            GUISkin skin = GUIHost.NewSkin();
            skin.font = font;
            GUISkin before = GUIHost.CurrentSkin;
            GUIHost.Activate(skin);
            GUIStyle style = new GUIStyle();
            float[,] rows = { { 12.5f, 12 }, { 13.5f, 14 }, { 12.4f, 12 }, { 12.6f, 13 }, { 16, 16 } };
            for (int i = 0; i < rows.GetLength(0); ++i)
            {
                GUIHost.SetLineSpacing(font, rows[i, 0]);
                Check.Equal(rows[i, 1], style.lineHeight, "line spacing " + rows[i, 0]);
            }
            GUISkin fontless = GUIHost.NewSkin();
            GUIHost.Activate(fontless);
            GUIHost.CurrentSkin = before;
        }

        [Case]
        static void TheEmptyStyleIsOneDefaultStyle()
        {
            GUIStyle none = GUIStyle.none;
            Check.That(ReferenceEquals(none, GUIStyle.none), "made once");
            Check.Equal("", none.name, "no name");
            Check.Equal(0, none.padding.left + none.padding.right + none.padding.top + none.padding.bottom,
                        "no padding");
            GUIStyle named = new GUIStyle();
            named.name = "Banner";
            Check.That(named.ToString().Contains("'Banner'"), "the text names the style: " + named.ToString());
            Check.NotEqual(named.ToString(), none.ToString(), "two names, two texts");
        }

        [Case]
        static void OnlyTheDrawsThatMayDrawReachTheNativeStyle()
        {
            // Text is laid out with a font of the case's own.
            GUISkin before = GUIHost.CurrentSkin;
            GUISkin skin = GUIHost.NewSkin();
            skin.font = FontHost.MakeBitmapFont();
            GUIHost.Activate(skin);
            GUIStyle style = new GUIStyle();
            GUIContent six = new GUIContent("ABABAB");
            GUIContent two = new GUIContent("AB");
            Host.StartCapture();
            style.CalcSize(two);
            style.Draw(kRect, null, 5);
            style.Draw(kRect, null, 5, true);
            Check.Equal(2, GUIHost.TempContentLength(), "a draw for an id refuses a null content");
            string log = Host.TakeLog();
            Check.Equal(2, log.Split('\n').Length - 1, "each refusal is logged once: " + log);
            style.Draw(kRect, six, 5);
            Check.Equal(6, GUIHost.TempContentLength(), "a draw for an id with a content reaches the style");
            style.Draw(kRect, null, false, false, false, false);
            Check.Equal(0, GUIHost.TempContentLength(), "the state-flag draw passes a null content on");
            Check.Equal("", Host.TakeLog(), "nothing else is logged");
            Host.StopCapture();

            // The cursor is drawn in a repaint only, whatever the control.
            EventType[] types = { EventType.MouseDown, EventType.Layout, EventType.Used, EventType.Repaint };
            foreach (EventType type in types)
            {
                GUIHost.CurrentEventOfType(type);
                style.CalcSize(two);
                style.DrawCursor(kRect, six, 12, 3);
                Check.Equal(type == EventType.Repaint ? 6 : 2, GUIHost.TempContentLength(), "a cursor in " + type);
            }
            // Text with a selection draws in any event.
            GUIHost.CurrentEventOfType(EventType.Layout);
            style.CalcSize(two);
            style.DrawWithTextSelection(kRect, six, 12, 1, 3);
            Check.Equal(6, GUIHost.TempContentLength(), "a selection outside a repaint");
            Event.current = null;
            GUIHost.Activate(GUIHost.NewSkin());
            GUIHost.CurrentSkin = before;
        }

        static Color CursorColorAt(double realtime, double flashOffset)
        {
            return (Color)GUIHost.Invoke(typeof(GUIStyle), null, "CursorColorAt", new[] { typeof(double), typeof(double) },
                                         new object[] { realtime, flashOffset });
        }

        [Case]
        static void TheCursorBlinksWithTheCurrentSkinsSettings()
        {
            GUISkin before = GUIHost.CurrentSkin;
            GUISkin skin = GUIHost.NewSkin();
            Color cursor = new Color(0.2f, 0.9f, 0.4f, 1);
            skin.settings.cursorColor = cursor;
            GUIHost.Activate(skin);
            Color hidden = new Color(0, 0, 0, 0);

            skin.settings.cursorFlashSpeed = 0;
            foreach (double now in new[] { 0.0, 0.3, 1.7, 2.9, 5.2, 1000.5 })
                Check.Equal(cursor, CursorColorAt(now, 0.25), "no blinking at " + now);

            // A 2-second period from the last input at 10 s: shown in its first second only. Before the
            // input (a negative remainder) it shows too.
            double[,] rows = { { 10.0, 1 }, { 10.4, 1 }, { 10.99, 1 }, { 11.0, 0 }, { 11.5, 0 }, { 11.99, 0 },
                               { 12.0, 1 }, { 12.7, 1 }, { 13.2, 0 }, { 9.5, 1 }, { 8.5, 1 } };
            foreach (float speed in new[] { 2.0f, -1.0f })
            {
                skin.settings.cursorFlashSpeed = speed;
                for (int i = 0; i < rows.GetLength(0); ++i)
                    Check.Equal(rows[i, 1] != 0 ? cursor : hidden, CursorColorAt(rows[i, 0], 10.0),
                                "speed " + speed + " at " + rows[i, 0]);
            }

            // Before any skin is current the default settings hold: a white cursor.
            GUIHost.CurrentSkin = null;
            Check.Equal(Color.white, CursorColorAt(10.2, 10.0), "without a current skin");
            GUIHost.CurrentSkin = before;
        }
    }
}
