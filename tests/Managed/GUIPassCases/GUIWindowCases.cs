using System;
using System.Reflection;
using HalvoEngine;

namespace HalvoCases.GUIPassCases
{
    // Windows declared from OnGUI and run by the engine's window list: their layout, skin, drag handle,
    // order and focus.
    public static class GUIWindowCases
    {
        static readonly GUIStyle s_Style = new GUIStyle();

        // The skin installed last, in or out of GUI code.
        static GUISkin InstalledSkin
        {
            get
            {
                FieldInfo field = typeof(GUI).GetField("s_Skin", BindingFlags.NonPublic | BindingFlags.Static);
                return (GUISkin)field.GetValue(null);
            }
        }

        [Case]
        static void AForcedRectangleFixesTheWindowLayoutOnEveryLayoutEvent()
        {
            int forcedLayouts = 0, freeLayouts = 0;
            using (GUIPass.Probe(e =>
            {
                GUI.Window(1, new Rect(10, 10, 200, 150), id =>
                {
                    if (Event.current.type != EventType.Layout)
                        return;
                    ++forcedLayouts;
                    GUILayoutStack root = GUILayoutUtility.current.topLevel;
                    Check.Equal(1, id, "the window's id");
                    Check.Equal(1, root.windowID, "the root knows its window");
                    Check.That(root.minWidth == 200 && root.maxWidth == 200, "fixed width: " + root.minWidth + "-" + root.maxWidth);
                    Check.That(root.minHeight == 150 && root.maxHeight == 150, "fixed height: " + root.minHeight + "-" + root.maxHeight);
                    Check.That(root.userSpecifiedWidth && root.userSpecifiedHeight, "given by the user");
                }, "forced", s_Style);
                GUI.DoWindow(2, new Rect(300, 10, 100, 100), id =>
                {
                    if (Event.current.type != EventType.Layout)
                        return;
                    ++freeLayouts;
                    GUILayoutStack root = GUILayoutUtility.current.topLevel;
                    Check.Equal(2, root.windowID, "the free window's root");
                    Check.That(root.maxWidth == 0 && root.maxHeight == 0, "no fixed size");
                    Check.That(!root.userSpecifiedWidth && !root.userSpecifiedHeight, "nothing given by the user");
                }, GUIContent.none, s_Style, null, false);
            }))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
                GUIPass.Send(GUIPass.MouseDown, 500, 500);
            }
            Check.Equal(2, forcedLayouts, "the forced window's layout events");
            Check.Equal(2, freeLayouts, "the free window's layout events");
        }

        [Case]
        static void TheWindowsSkinHoldsOnlyWhileItsFunctionRuns()
        {
            GUISkin outer = GUIHost.NewSkin(), inner = GUIHost.NewSkin();
            int inside = 0;
            using (GUIPass.Probe(e =>
            {
                GUI.skin = outer;
                GUI.DoWindow(3, new Rect(0, 0, 50, 50), id =>
                {
                    ++inside;
                    Check.That(ReferenceEquals(inner, GUI.skin), "the window's skin inside its function");
                    Check.That(ReferenceEquals(inner, GUIHost.CurrentSkin), "and styles read from it");
                }, GUIContent.none, s_Style, inner, true);
            }))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
            }
            Check.That(inside >= 2, "the function ran for layout and repaint: " + inside);
            Check.That(ReferenceEquals(outer, InstalledSkin), "the skin before the function is back");
            Check.That(ReferenceEquals(outer, GUIHost.CurrentSkin), "and current");
        }

        [Case]
        static void AWindowFunctionThatThrowsLeavesItsSkinInstalled()
        {
            GUISkin outer = GUIHost.NewSkin(), inner = GUIHost.NewSkin();
            Host.StartCapture();
            using (GUIPass.Probe(e =>
            {
                GUI.skin = outer;
                GUI.DoWindow(4, new Rect(0, 0, 50, 50), id => { throw new InvalidOperationException("window broke"); },
                             GUIContent.none, s_Style, inner, true);
            }))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
            }
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(log.Contains("window broke"), "the exception is reported: " + log);
            Check.That(ReferenceEquals(inner, InstalledSkin), "the window's skin stays");
        }

        [Case]
        static void DragWindowWithoutARectangleDragsByEveryPoint()
        {
            var rows = new[] {
                new { label = "the whole window", bar = false, expected = new Rect(30, 40, 300, 200) },
                new { label = "a title bar", bar = true, expected = new Rect(10, 10, 300, 200) },
            };
            foreach (var row in rows)
            {
                Rect rect = new Rect(10, 10, 300, 200);
                bool bar = row.bar;
                using (GUIPass.Probe(e =>
                {
                    rect = GUI.Window(5, rect, id =>
                    {
                        if (bar)
                            GUI.DragWindow(new Rect(0, 0, 300, 20));
                        else
                            GUI.DragWindow();
                    }, "drag", s_Style);
                }))
                {
                    // Pressed far from the title, near the window's lower right corner.
                    GUIPass.Send(GUIPass.MouseDown, 300, 200);
                    GUIPass.Send(GUIPass.MouseDrag, 320, 230);
                    GUIPass.Send(GUIPass.MouseUp, 320, 230);
                    GUIPass.Send(GUIPass.Repaint, 320, 230);
                }
                Check.Equal(row.expected, rect, row.label + ": the rectangle the script keeps");
                Check.Equal(row.expected, GUIPass.WindowRectOf(5), row.label + ": the window's own");
            }
            Host.StartCapture();
            GUI.DragWindow();
            Check.That(Host.TakeLog().Contains("Dragwindow can only be called within a window callback"),
                       "outside a window function");
            Host.StopCapture();
        }

        [Case]
        static void FrontAndBackMoveAWindowPastEveryOther()
        {
            bool act = false;
            int[] before = new int[3];
            int front = 0, frontAgain = 0, back = 0;
            using (GUIPass.Probe(e =>
            {
                for (int i = 1; i <= 3; ++i)
                    GUI.Window(10 + i, new Rect(100 * i, 0, 50, 50), id => {}, "w", s_Style);
                if (!act || e.type != EventType.Repaint)
                    return;
                act = false;
                for (int i = 0; i < 3; ++i)
                    before[i] = GUIPass.WindowDepth(11 + i);
                GUI.BringWindowToFront(13);
                front = GUIPass.WindowDepth(13);
                GUI.BringWindowToFront(13);
                frontAgain = GUIPass.WindowDepth(13);
                GUI.BringWindowToBack(11);
                back = GUIPass.WindowDepth(11);
                GUI.BringWindowToFront(99);
                GUI.BringWindowToBack(99);
            }))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
                act = true;
                GUIPass.Send(GUIPass.Repaint, 0, 0);
            }
            Check.Equal("0 1 2", string.Join(" ", before), "depths after a sort");
            Check.Equal(-1, front, "to the front");
            Check.Equal(-2, frontAgain, "again before the next sort");
            Check.Equal(2, back, "to the back: one past the largest depth");

            int alone = 0;
            using (GUIPass.Probe(e =>
            {
                GUI.Window(20, new Rect(0, 0, 50, 50), id => {}, "alone", s_Style);
                if (e.type == EventType.Repaint)
                {
                    GUI.BringWindowToBack(20);
                    alone = GUIPass.WindowDepth(20);
                }
            }))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
            }
            Check.Equal(1, alone, "the only window goes to depth 1");
        }

        [Case]
        static void FocusIsStoredWithoutACheck()
        {
            int focused = 0, unfocused = 0;
            using (GUIPass.Probe(e =>
            {
                GUI.Window(30, new Rect(0, 0, 50, 50), id => {}, "f", s_Style);
                if (e.type != EventType.Repaint)
                    return;
                GUI.FocusWindow(77);
                focused = GUIPass.FocusedWindow();
                GUI.UnfocusWindow();
                unfocused = GUIPass.FocusedWindow();
            }))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
            }
            Check.Equal(77, focused, "an id no window has");
            Check.Equal(-1, unfocused, "no window");
        }

        [Case]
        static void TheWindowPassGivesBackTheLayoutAndTheMatrix()
        {
            bool ran = false;
            using (GUIPass.Probe(e =>
            {
                GUI.Window(40, new Rect(0, 0, 50, 50), id => { GUI.matrix = Matrix4x4.identity; }, "m", s_Style);
                if (e.type != EventType.Repaint)
                    return;
                ran = true;
                GUILayoutCache now = GUILayoutUtility.current;
                GUILayoutStack topLevel = now.topLevel, windows = now.windows;
                var groups = now.layoutGroups;
                Matrix4x4 shifted = Matrix4x4.TRS(new Vector3(5, 6, 0), Quaternion.identity, Vector3.one);
                GUI.matrix = shifted;
                GUI.BeginWindows(0, 0);
                Check.Equal(shifted, GUI.matrix, "the matrix after the begin pass");
                Check.That(ReferenceEquals(topLevel, now.topLevel) && ReferenceEquals(windows, now.windows) &&
                           ReferenceEquals(groups, now.layoutGroups), "the layout after the begin pass");
                GUI.EndWindows();
                Check.That(ReferenceEquals(topLevel, now.topLevel) && ReferenceEquals(windows, now.windows) &&
                           ReferenceEquals(groups, now.layoutGroups), "the layout after the end pass");
                GUI.matrix = Matrix4x4.identity;
            }))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
            }
            Check.That(ran, "the probe ran");
        }
    }
}
