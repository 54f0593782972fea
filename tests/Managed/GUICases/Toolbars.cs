using System;
using HalvoEngine;

namespace HalvoCases.GUICases
{
    // Toolbars and selection grids run inside OnGUI: button layout, picking, drawing order and segment
    // styles.
    public static class Toolbars
    {
        static readonly Rect kBar = new Rect(0, 0, 300, 30);
        static readonly string[] kTexts = { "a", "bb", "ccc" };

        static GUIStyle Margins(int margin)
        {
            GUIStyle style = new GUIStyle();
            style.margin.left = style.margin.right = style.margin.top = style.margin.bottom = margin;
            return style;
        }

        [Case]
        static void ButtonsAreSnappedAcrossTheRow()
        {
            GUIStyle style = Margins(4);
            Check.Equal(8, (int)GUIHost.Invoke(typeof(GUI), null, "GridSpacingWidth",
                                               new[] { typeof(int), typeof(GUIStyle), typeof(GUIStyle), typeof(GUIStyle) },
                                               new object[] { 3, style, style, style }), "spacing of three");
            float width = (300f - 8f) / 3f;
            Rect[] rects = (Rect[])GUIHost.Invoke(
                typeof(GUI), null, "CalcButtonRects",
                new[] { typeof(Rect), typeof(int), typeof(int), typeof(float), typeof(float), typeof(GUIStyle),
                        typeof(GUIStyle), typeof(GUIStyle), typeof(GUIStyle), typeof(bool) },
                new object[] { kBar, 3, 3, width, 30f, style, style, style, style, false });
            float[] xs = { 0, 101, 203 };
            float[] widths = { 97, 98, 97 };
            for (int i = 0; i < 3; ++i)
            {
                Check.Equal(xs[i], rects[i].x, "button " + i + " x");
                Check.Equal(widths[i], rects[i].width, "button " + i + " width");
            }
            Check.Equal(300f, rects[2].xMax, "the last button ends at the edge");
        }

        [Case]
        static void AReleaseAnywherePicksTheNearestButton()
        {
            GUIStyle style = Margins(4);
            GUISkin skin = GUIProbe.BuiltSkin();
            int selected = 0;
            bool changed = false;
            Action body = () =>
            {
                GUI.skin = skin;
                selected = GUI.Toolbar(kBar, selected, kTexts, style);
                changed = GUI.changed;
            };
            Event press = GUIProbe.Run(EventType.MouseDown, new Vector2(150, 10), body);
            Check.Equal(EventType.Used, press.rawType, "the press is used");
            int hot = GUIUtility.hotControl;
            Check.NotEqual(0, hot, "the grid takes the pointer");
            Check.Equal(0, selected, "a press selects nothing yet");
            Event drag = GUIProbe.Run(EventType.MouseDrag, new Vector2(400, 80), body);
            Check.Equal(EventType.Used, drag.rawType, "its drags are used, off the grid too");
            GUIProbe.Run(EventType.MouseUp, new Vector2(400, 80), body);
            Check.Equal(2, selected, "the release picks the nearest button");
            Check.That(changed, "and changes the GUI");
            Check.Equal(0, GUIUtility.hotControl, "the pointer is let go");

            GUIProbe.Run(EventType.MouseDown, new Vector2(98, 10), body);
            Check.NotEqual(0, GUIUtility.hotControl, "a press in a gap still takes the pointer");
            GUIProbe.Run(EventType.MouseUp, new Vector2(98, 10), body);
            Check.Equal(0, selected, "and picks the nearest button");

            Event outside = GUIProbe.Run(EventType.MouseDown, new Vector2(150, 60), body);
            Check.Equal(EventType.MouseDown, outside.rawType, "a press off the grid is left alone");
            Check.Equal(0, GUIUtility.hotControl, "and takes nothing");
        }

        [Case]
        static void TheSelectedButtonIsDrawnLast()
        {
            GUIStyle style = Margins(4);
            int[] selections = { 0, 1, 2, -1, 3 };
            int[] lastDrawnLength = { 1, 2, 3, 3, 3 };
            for (int i = 0; i < selections.Length; ++i)
            {
                int selected = selections[i];
                GUIProbe.Run(EventType.Repaint, () => GUI.SelectionGrid(kBar, selected, kTexts, 3, style));
                Check.Equal(lastDrawnLength[i], GUIHost.TempContentLength(), "selected " + selected);
            }
        }

        [Case]
        static void DegenerateGridsFailOrDoNothing()
        {
            GUIStyle style = new GUIStyle();
            Check.Throws<DivideByZeroException>(
                () => GUIProbe.Run(EventType.Layout, () => GUI.SelectionGrid(kBar, 0, kTexts, 0, style)), "columns 0");
            int result = -2;
            GUISkin skin = GUIProbe.BuiltSkin();
            GUIProbe.Run(EventType.MouseDown, new Vector2(5, 5), () =>
            {
                GUI.skin = skin;
                result = GUI.Toolbar(kBar, 4, new string[0], style);
            });
            Check.Equal(4, result, "no buttons: the selection stays");
            Check.Throws<NullReferenceException>(
                () => GUIProbe.Run(EventType.Layout, () =>
                {
                    GUI.skin = skin;
                    GUI.Toolbar(kBar, 0, (GUIContent[])null, style);
                }), "no array");
        }

        [Case]
        static void SegmentStylesComeFromTheSkinByName()
        {
            GUIStyle bar = new GUIStyle();
            bar.name = "bar";
            GUIStyle mid = new GUIStyle();
            mid.name = "barmid";
            GUISkin onlyMiddle = GUIHost.NewSkin();
            onlyMiddle.customStyles = new[] { mid };
            GUISkin none = GUIHost.NewSkin();
            GUIStyle[] found = new GUIStyle[3];
            Action<GUISkin> find = skin => GUIProbe.Run(EventType.Layout, () =>
            {
                GUI.skin = skin;
                object[] args = { bar, null, null, null };
                GUIHost.Invoke(typeof(GUI), null, "FindSegmentStyles",
                               new[] { typeof(GUIStyle).MakeByRefType(), typeof(GUIStyle).MakeByRefType(),
                                       typeof(GUIStyle).MakeByRefType(), typeof(GUIStyle).MakeByRefType() }, args);
                found[0] = (GUIStyle)args[1];
                found[1] = (GUIStyle)args[2];
                found[2] = (GUIStyle)args[3];
            });
            find(none);
            for (int i = 0; i < 3; ++i)
                Check.That(ReferenceEquals(bar, found[i]), "no segment styles: segment " + i + " is the style");
            find(onlyMiddle);
            for (int i = 0; i < 3; ++i)
                Check.That(ReferenceEquals(mid, found[i]), "a middle style only: segment " + i + " uses it");
        }
    }
}
