using System;
using HalvoEngine;

namespace HalvoCases.GUIPassCases
{
    // The GUI's shared state and the GUI utility, read and changed from inside real OnGUI calls.
    public static class GUIStateUtility
    {
        static readonly Color kWhite = new Color(1, 1, 1, 1);

        static void CheckDefaults(string when)
        {
            Check.Equal(kWhite, GUI.color, "colour " + when);
            Check.Equal(kWhite, GUI.backgroundColor, "background colour " + when);
            Check.Equal(kWhite, GUI.contentColor, "content colour " + when);
            Check.That(GUI.enabled, "enabled " + when);
            Check.That(!GUI.changed, "not changed " + when);
            Check.Equal("", GUI.tooltip, "no tooltip reads as empty " + when);
            Check.Null(GUI.mouseTooltip, "no pointer tooltip " + when);
            Check.That(GUI.usePageScrollbars, "page scrollbars " + when);
        }

        [Case]
        static void AFreshGUIStateReadsItsDefaultsAndEveryOnGUIStartsAfresh()
        {
            GUIPass.ResetState();
            CheckDefaults("of a new state");
            Check.Equal(0, GUI.depth, "the depth of a new state");
            int calls = 0;
            using (GUIPass.Probe(e =>
            {
                ++calls;
                CheckDefaults("in " + e.type);
                // The engine sorts scripts that never set a depth at 1.
                Check.Equal(1, GUI.depth, "depth in " + e.type);
                GUI.color = new Color(0.5f, 0.25f, 0, 1);
                GUI.backgroundColor = new Color(0, 0, 1, 1);
                GUI.contentColor = new Color(0, 1, 0, 0.5f);
                GUI.enabled = false;
                GUI.changed = true;
                GUI.depth = 3;
                Check.Equal(new Color(0.5f, 0.25f, 0, 1), GUI.color, "a colour set");
                Check.Equal(new Color(0, 1, 0, 0.5f), GUI.contentColor, "a content colour set");
                Check.That(!GUI.enabled && GUI.changed && GUI.depth == 3, "flags and depth set");
            }))
            {
                GUIPass.Send(GUIPass.Repaint, 5, 5);
                GUIPass.Send(GUIPass.Repaint, 5, 5);
            }
            Check.Equal(4, calls, "a layout and a repaint call per dispatch");
        }

        [Case]
        static void TooltipsAndTheMatrixGoThroughTheNativeState()
        {
            using (GUIPass.Probe(e =>
            {
                GUI.tooltip = "save the game";
                Check.Equal("save the game", GUI.tooltip, "the script tooltip");
                Check.Equal("save the game", GUI.mouseTooltip, "setting the tooltip sets the pointer tooltip too");

                Check.Equal(Matrix4x4.identity, GUI.matrix, "the GUI matrix starts as the identity");
                Matrix4x4 scaled = Matrix4x4.TRS(new Vector3(10, 20, 0), Quaternion.identity, new Vector3(2, 2, 1));
                GUI.matrix = scaled;
                Check.Equal(scaled, GUI.matrix, "the matrix set");
                GUI.matrix = GUI.matrix;
                Check.Equal(scaled, GUI.matrix, "setting the matrix read changes nothing");
                Check.Equal(new Vector2(30, 60), GUIUtility.ToScreenPoint(new Vector2(10, 20)), "points follow it");
            }))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
            }
        }

        [Case]
        static void TheSkinIsForGUICodeAndNullInstallsTheDefault()
        {
            Check.Throws<ArgumentException>(() => { GUISkin s = GUI.skin; }, "reading the skin outside OnGUI");
            Check.Throws<ArgumentException>(() => GUI.skin = null, "setting it outside OnGUI");
            GUISkin own = GUIHost.NewSkin();
            using (GUIPass.Probe(e =>
            {
                Check.That(ReferenceEquals(GUIUtility.GetDefaultSkin(), GUI.skin), "each OnGUI starts on the default");
                GUI.skin = own;
                Check.That(ReferenceEquals(own, GUI.skin), "a skin set");
                Check.That(ReferenceEquals(own, GUIHost.CurrentSkin), "is the skin styles are read from");
                GUI.skin = null;
                Check.That(ReferenceEquals(GUIUtility.GetDefaultSkin(), GUI.skin), "null gives the default skin");
                GUI.skin = own;
                HalvoEngine.Object.DestroyImmediate(own);
                GUI.skin = own;
                Check.That(ReferenceEquals(GUIUtility.GetDefaultSkin(), GUI.skin), "so does a destroyed skin");
            }, false))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
            }
        }

        [Case]
        static void ControlIdsOfAContentUseItsTextHash()
        {
            GUIContent save = new GUIContent("Save");
            GUIContent load = new GUIContent("Load");
            Rect at = new Rect(0, 0, 10, 10);
            int saveID = 0, loadID = 0, loadRectID = 0, emptyID = 0, plainID = 0;
            using (GUIPass.Probe(e =>
            {
                if (e.type == EventType.Layout)
                {
                    saveID = GUIUtility.GetControlID(save, FocusType.Passive);
                    loadID = GUIUtility.GetControlID(load, FocusType.Passive);
                    loadRectID = GUIUtility.GetControlID(load, FocusType.Keyboard, at);
                    emptyID = GUIUtility.GetControlID(new GUIContent(""), FocusType.Native, at);
                    plainID = GUIUtility.GetControlID(FocusType.Native);
                    return;
                }
                // Ids are found again by hint: skipping the save control leaves the others theirs.
                Check.Equal(loadID, GUIUtility.GetControlID(load.textHash, FocusType.Passive), "the load hint");
                Check.Equal(loadRectID, GUIUtility.GetControlID(load.textHash, FocusType.Keyboard, at),
                            "the load hint with a rectangle");
                Check.Equal(emptyID, GUIUtility.GetControlID(FocusType.Native, at), "an empty text hints 0");
                Check.Equal(plainID, GUIUtility.GetControlID(0, FocusType.Native), "no content hints 0");
            }))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
            }
            Check.That(saveID > 0 && loadID > 0 && saveID != loadID, "two contents, two ids: " + saveID + ", " + loadID);
            Check.Equal(unchecked("Load".GetHashCode() * 37), load.textHash, "the hash of a text");
        }

        [Case]
        static void ExitGUILeavesOnGUIWithoutAnError()
        {
            int after = 0;
            Host.StartCapture();
            using (GUIPass.Probe(e =>
            {
                GUIUtility.ExitGUI();
                ++after;
            }))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
                GUIPass.Send(GUIPass.MouseDown, 0, 0);
            }
            Check.Equal("", Host.TakeLog(), "nothing logged");
            Host.StopCapture();
            Check.Equal(0, after, "the rest of OnGUI is skipped");
            Check.Equal(0, GUIUtility.Internal_GetGUIDepth(), "and the GUI pass is over");
        }

        [Case]
        static void OnlyTheExitExceptionEndsOnGUIQuietly()
        {
            var rows = new[] {
                new { label = "none", e = (Exception)null, expected = false },
                new { label = "the exit", e = (Exception)new GUIExitException(), expected = true },
                new { label = "wrapped exit", e = (Exception)new InvalidOperationException("call", new GUIExitException()), expected = true },
                new { label = "twice wrapped", e = (Exception)new Exception("outer", new Exception("inner", new GUIExitException())), expected = false },
                new { label = "another", e = (Exception)new ArgumentException("bad"), expected = false },
            };
            foreach (var row in rows)
                Check.Equal(row.expected, GUIUtility.EndGUIFromException(row.e), row.label);
        }

        [Case]
        static void ScreenPointsAndPivotsFollowTheClipAndTheMatrix()
        {
            using (GUIPass.Probe(e =>
            {
                GUIClip.Push(new Rect(10, 20, 100, 100), Vector2.zero, Vector2.zero, false);
                Check.Equal(new Vector2(15, 25), GUIUtility.ToScreenPoint(new Vector2(5, 5)), "to the screen");
                Check.Equal(new Vector2(5, 5), GUIUtility.FromScreenPoint(new Vector2(15, 25)), "from the screen");
                Check.Equal(new Rect(13, 24, 7, 8), GUIUtility.ToScreenRect(new Rect(3, 4, 7, 8)), "a rect keeps its size");
                GUIClip.Pop();

                GUIUtility.RotateAboutPivot(90, new Vector2(10, 10));
                Vector3 turned = GUI.matrix.MultiplyPoint(new Vector3(20, 10, 0));
                Check.Near(10, turned.x, 1e-4, "a quarter turn about (10, 10): x");
                Check.Near(20, turned.y, 1e-4, "a quarter turn about (10, 10): y");

                // Under a shift the rotation takes its pivot without it and the scaling with it.
                Matrix4x4 shift = Matrix4x4.TRS(new Vector3(100, 0, 0), Quaternion.identity, Vector3.one);
                GUI.matrix = shift;
                GUIUtility.RotateAboutPivot(90, new Vector2(10, 10));
                turned = GUI.matrix.MultiplyPoint(new Vector3(20, 10, 0));
                Check.Near(10, turned.x, 1e-3, "shifted then turned about the unshifted pivot: x");
                Check.Near(120, turned.y, 1e-3, "shifted then turned about the unshifted pivot: y");
                GUI.matrix = shift;
                GUIUtility.ScaleAboutPivot(new Vector2(2, 3), new Vector2(10, 10));
                Vector3 grown = GUI.matrix.MultiplyPoint(new Vector3(20, 20, 0));
                Check.Near(130, grown.x, 1e-3, "scaled about the shifted pivot: x");
                Check.Near(40, grown.y, 1e-3, "scaled about the shifted pivot: y");
                GUI.matrix = Matrix4x4.identity;
            }, false))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
            }
        }

        [Case]
        static void UseGUILayoutDecidesWhetherOnGUISeesTheLayoutEvent()
        {
            using (ProbeScope layout = GUIPass.Probe(null), plain = GUIPass.Probe(null, false))
            {
                Check.That(layout.probe.useGUILayout, "set on");
                Check.That(!plain.probe.useGUILayout, "set off");
                GUIPass.Send(GUIPass.Repaint, 0, 0);
                Check.Equal("Layout Repaint", string.Join(" ", layout.probe.seen), "with automatic layout");
                Check.Equal("Repaint", string.Join(" ", plain.probe.seen), "without");
            }
            GameObject holder = new GameObject("fresh");
            Check.That(holder.AddComponent<GUIProbe>().useGUILayout, "a new behaviour uses automatic layout");
            HalvoEngine.Object.DestroyImmediate(holder);
        }
    }
}
