using System;
using System.Reflection;
using HalvoEngine;

namespace HalvoCases.GUICases
{
    // Sliders, scrollbars with their arrows (on a clock of the case's own), groups and scroll views, run
    // through the engine's GUI manager.
    public static class GUISliders
    {
        // 110 pixels of track and a 10-pixel thumb: 10 pixels per unit from 0 to 10.
        static readonly Rect kTrack = new Rect(0, 0, 110, 20);

        static GUIStyle s_Slider;
        static GUIStyle s_Thumb;
        static Texture2D s_TrackLook;
        static Texture2D s_ThumbLook;

        static void MakeStyles()
        {
            if (s_Slider != null)
                return;
            s_TrackLook = new Texture2D(2, 2);
            s_ThumbLook = new Texture2D(2, 2);
            s_Slider = new GUIStyle();
            s_Thumb = new GUIStyle();
            s_Thumb.padding.left = 5;
            s_Thumb.padding.right = 5;
            GUIPassHost.SetStyleLook(s_Slider, 0, 0, s_TrackLook);
            GUIPassHost.SetStyleLook(s_Thumb, 0, 0, s_ThumbLook);
        }

        static Vector2 At(float x)
        {
            return new Vector2(x, 10);
        }

        struct SliderRow
        {
            public string name;
            public float start;
            public float end;
            public float value;
            public float press;
            public float pressed;
            public bool changed;
            public float drag;
            public float dragged;
        }

        static readonly SliderRow[] kSliders = {
            new SliderRow { name = "a press on the track jumps there", start = 0, end = 10, value = 0, press = 55,
                            pressed = 5, changed = true, drag = 75, dragged = 7 },
            new SliderRow { name = "a drag past the end clamps", start = 0, end = 10, value = 0, press = 55,
                            pressed = 5, changed = true, drag = 500, dragged = 10 },
            new SliderRow { name = "a drag past the start clamps", start = 0, end = 10, value = 0, press = 55,
                            pressed = 5, changed = true, drag = -100, dragged = 0 },
            new SliderRow { name = "a press on the thumb keeps the value", start = 0, end = 10, value = 0, press = 4,
                            pressed = 0, changed = false, drag = 24, dragged = 2 },
            new SliderRow { name = "a thin thumb is caught 12 pixels wide", start = 0, end = 10, value = 0, press = 10.5f,
                            pressed = 0, changed = false, drag = 30.5f, dragged = 2 },
            // From 10 down to 0 the thumb for 10 stands at the left.
            new SliderRow { name = "reversed: the thumb of the start at the left", start = 10, end = 0, value = 10,
                            press = 4, pressed = 10, changed = false, drag = 24, dragged = 8 },
            new SliderRow { name = "reversed: a press on the track", start = 10, end = 0, value = 10, press = 55,
                            pressed = 5, changed = true, drag = 35, dragged = 7 },
        };

        [Case]
        static void SlidersMapThePointerOntoTheirRange()
        {
            MakeStyles();
            foreach (SliderRow row in kSliders)
            {
                float value = row.value;
                float onPress = float.NaN, onDrag = float.NaN;
                bool changedOnPress = false;
                GUIPassHost.Run(() =>
                {
                    float result = GUI.HorizontalSlider(kTrack, value, row.start, row.end, s_Slider, s_Thumb);
                    if (GUIPassHost.PassType == EventType.MouseDown)
                    {
                        onPress = result;
                        changedOnPress = GUI.changed;
                    }
                    else if (GUIPassHost.PassType == EventType.MouseDrag)
                        onDrag = result;
                    value = result;
                });
                GUIPassHost.Press(At(row.press));
                Check.Equal(row.pressed, onPress, row.name + ": the press");
                Check.Equal(row.changed, changedOnPress, row.name + ": changed by the press");
                Check.NotEqual(0, GUIPassHost.GetHotControl(), row.name + ": the slider holds the pointer");
                GUIPassHost.Drag(At(row.drag));
                Check.Equal(row.dragged, onDrag, row.name + ": the drag");
                GUIPassHost.Release(At(row.drag));
                Check.Equal(0, GUIPassHost.GetHotControl(), row.name + ": the release lets go");
                Check.Null(GUIPassHost.Failure, row.name + ": no failure");
                GUIPassHost.Stop();
            }
        }

        [Case]
        static void ASliderWithoutARangeIgnoresPressesAndDrawsOnlyItsTrack()
        {
            MakeStyles();
            EventType afterPress = EventType.Ignore;
            float result = float.NaN;
            GUIPassHost.Run(() =>
            {
                result = GUI.HorizontalSlider(kTrack, 3, 4, 4, s_Slider, s_Thumb);
                if (GUIPassHost.PassType == EventType.MouseDown)
                    afterPress = Event.current.type;
            });
            GUIPassHost.Press(At(55));
            Check.Equal(EventType.MouseDown, afterPress, "the press is left unused");
            Check.Equal(0, GUIPassHost.GetHotControl(), "nothing holds the pointer");
            Check.Equal(3f, result, "the value stays");
            GUIPassHost.Release(At(55));
            GUIPassHost.RecordTextureDraws();
            GUIPassHost.RepaintAt(At(55));
            Rect screen, source;
            int textureID, materialID;
            uint color;
            if (Check.Equal(1, GUIPassHost.TextureDrawCount(), "one draw") &&
                GUIPassHost.TextureDraw(0, out screen, out source, out textureID, out materialID, out color))
            {
                Check.Equal(s_TrackLook.GetInstanceID(), textureID, "the track, no thumb");
                Check.Equal(kTrack, screen, "over the slider");
            }
            Check.Null(GUIPassHost.Failure, "no failure");
            GUIPassHost.Stop();

            // With a range both show, the thumb where the value puts it.
            GUIPassHost.Run(() => GUI.HorizontalSlider(kTrack, 3, 0, 10, s_Slider, s_Thumb));
            GUIPassHost.RecordTextureDraws();
            GUIPassHost.RepaintAt(At(55));
            if (Check.Equal(2, GUIPassHost.TextureDrawCount(), "track and thumb") &&
                GUIPassHost.TextureDraw(1, out screen, out source, out textureID, out materialID, out color))
            {
                Check.Equal(s_ThumbLook.GetInstanceID(), textureID, "the thumb second");
                Check.Equal(new Rect(30, 0, 10, 20), screen, "the thumb at 3");
            }
            GUIPassHost.Stop();
        }

        static GUIStyle s_Bar;
        static GUIStyle s_BarThumb;
        static GUIStyle s_Arrow;

        static void MakeBarStyles()
        {
            if (s_Bar != null)
                return;
            s_Bar = new GUIStyle();
            s_BarThumb = new GUIStyle();
            s_Arrow = new GUIStyle();
            GUIPassHost.SetStyleLook(s_Arrow, 10, 10, null);
        }

        // A bar of 120 pixels: arrows of 10 at both ends, 100 pixels of track.
        static readonly Rect kBar = new Rect(0, 0, 120, 20);

        static float Scrollbar(float value, float size, float left, float right)
        {
            return (float)GUIHost.Invoke(typeof(GUI), null, "RunScrollbar",
                                         new[] { typeof(Rect), typeof(float), typeof(float), typeof(float), typeof(float),
                                                 typeof(GUIStyle), typeof(GUIStyle), typeof(GUIStyle), typeof(GUIStyle),
                                                 typeof(bool) },
                                         new object[] { kBar, value, size, left, right, s_Bar, s_BarThumb, s_Arrow, s_Arrow,
                                                        true });
        }

        struct ClampRow
        {
            public float left;
            public float right;
            public float value;
            public float clamped;
        }

        static readonly ClampRow[] kClamps = {
            new ClampRow { left = 0, right = 100, value = 95, clamped = 90 },
            new ClampRow { left = 0, right = 100, value = -5, clamped = 0 },
            new ClampRow { left = 0, right = 100, value = 50, clamped = 50 },
            new ClampRow { left = 100, right = 0, value = 95, clamped = 90 },
            new ClampRow { left = 100, right = 0, value = -5, clamped = 0 },
            // A thumb larger than the range: the minimum test comes first, then the maximum wins.
            new ClampRow { left = 0, right = 5, value = 2, clamped = -5 },
        };

        [Case]
        static void ScrollbarsClampToTheRangeLessTheThumb()
        {
            MakeBarStyles();
            foreach (ClampRow row in kClamps)
            {
                const float size = 10;
                float result = float.NaN;
                GUIPassHost.Run(() => result = Scrollbar(row.value, size, row.left, row.right));
                GUIPassHost.RepaintAt(new Vector2(500, 500));
                Check.Equal(row.clamped, result, row.left + ".." + row.right + " at " + row.value);
                Check.Null(GUIPassHost.Failure, "no failure");
                GUIPassHost.Stop();
            }
        }

        [Case]
        static void AHeldArrowStepsAtOnceAfter250MillisecondsThenEvery30()
        {
            MakeBarStyles();
            DateTime t0 = new DateTime(2026, 1, 1, 12, 0, 0);
            DateTime now = t0;
            GUIPassHost.SetClock(() => now);
            try
            {
                float[] directions = { 1, -1 };
                foreach (float direction in directions)
                {
                    // 0..100: the min arrow subtracts; 100..0: it adds.
                    float left = direction > 0 ? 0 : 100;
                    float right = direction > 0 ? 100 : 0;
                    float value = 50;
                    GUIPassHost.Run(() => value = Scrollbar(value, 10, left, right));
                    Vector2 minArrow = new Vector2(5, 10);
                    now = t0;
                    GUIPassHost.Press(minArrow);
                    Check.Equal(50f, value, direction + ": the press itself does not step");
                    string steps = "";
                    int[] times = { 0, 100, 249, 250, 260, 279, 280, 310 };
                    foreach (int ms in times)
                    {
                        now = t0.AddMilliseconds(ms);
                        float before = value;
                        GUIPassHost.RepaintAt(minArrow);
                        steps += value != before ? ms + " " : "";
                    }
                    Check.Equal("0 250 280 310 ", steps, direction + ": the repaints that stepped");
                    Check.Equal(50 - 40 * direction, value, direction + ": four steps of 10 toward the min end");
                    now = t0.AddMilliseconds(315);
                    GUIPassHost.Release(minArrow);
                    Check.Equal(50 - 40 * direction, value, direction + ": the release comes too early to step");
                    Check.Equal(0, (int)GUIHost.Get(typeof(GUI), null, "heldScrollbarId"),
                                direction + ": the consumed release lets the bar go");

                    // The max arrow steps the other way, at once again for a new hold.
                    Vector2 maxArrow = new Vector2(115, 10);
                    GUIPassHost.Press(maxArrow);
                    now = t0.AddMilliseconds(320);
                    GUIPassHost.RepaintAt(maxArrow);
                    Check.Equal(50 - 30 * direction, value, direction + ": the max arrow");
                    GUIPassHost.Release(new Vector2(500, 500));
                    Check.Null(GUIPassHost.Failure, direction + ": no failure");
                    GUIPassHost.Stop();
                }
            }
            finally
            {
                GUIPassHost.SetClock(null);
            }
        }

        static readonly Rect kView = new Rect(0, 0, 100, 100);
        static readonly Rect kContent = new Rect(0, 0, 300, 300);

        [Case]
        static void AScrollViewKeepsTheIdsInsideItTheSameInEveryEvent()
        {
            bool[] barsShown = { true, false };
            foreach (bool bars in barsShown)
            {
                Rect content = bars ? kContent : new Rect(0, 0, 50, 50);
                string label = bars ? "with bars" : "without bars";
                int layoutID = 0, pressID = 0, repaintID = 0;
                int layoutAfter = 0, repaintAfter = 0;
                GUIPassHost.Run(() =>
                {
                    GUI.BeginScrollView(kView, Vector2.zero, content);
                    int inside = GUIUtility.GetControlID(FocusType.Passive);
                    GUI.EndScrollView();
                    int after = GUIUtility.GetControlID(FocusType.Passive);
                    if (GUIPassHost.PassType == EventType.Layout)
                    {
                        layoutID = inside;
                        layoutAfter = after;
                    }
                    else if (GUIPassHost.PassType == EventType.MouseDown)
                        pressID = inside;
                    else if (GUIPassHost.PassType == EventType.Repaint)
                    {
                        repaintID = inside;
                        repaintAfter = after;
                    }
                });
                GUIPassHost.Press(new Vector2(500, 500));
                GUIPassHost.RepaintAt(new Vector2(50, 50));
                Check.NotEqual(0, layoutID, label + ": an id inside");
                Check.Equal(layoutID, pressID, label + ": the press sees the layout's id");
                Check.Equal(layoutID, repaintID, label + ": the repaint sees the layout's id");
                Check.Equal(layoutAfter, repaintAfter, label + ": and after the view");
                Check.Null(GUIPassHost.Failure, label + ": no failure");
                GUIPassHost.Stop();
            }
        }

        [Case]
        static void TheWheelAndScrollToRectMoveTheViewAtItsNextBegin()
        {
            Vector2 scroll = Vector2.zero;
            EventType wheelAfter = EventType.Ignore;
            bool reveal = false;
            GUIPassHost.Run(() =>
            {
                scroll = GUI.BeginScrollView(kView, scroll, kContent);
                if (reveal && GUIPassHost.PassType == EventType.Repaint)
                {
                    GUI.ScrollToRect(new Rect(0, 250, 10, 20));
                    reveal = false;
                }
                GUI.EndScrollView();
                if (GUIPassHost.PassType == EventType.ScrollWheel)
                    wheelAfter = Event.current.type;
            });
            GUIPassHost.Wheel(new Vector2(50, 50), new Vector2(1, 2));
            Check.Equal(EventType.Used, wheelAfter, "the wheel is used");
            GUIPassHost.RepaintAt(new Vector2(50, 50));
            Check.Equal(new Vector2(20, 40), scroll, "20 per unit on each axis, at the next begin");
            GUIPassHost.Wheel(new Vector2(50, 50), new Vector2(-5, 100));
            GUIPassHost.RepaintAt(new Vector2(50, 50));
            Check.Equal(new Vector2(0, 200), scroll, "clamped to the content");
            GUIPassHost.Wheel(new Vector2(500, 50), new Vector2(0, -1));
            Check.Equal(EventType.ScrollWheel, wheelAfter, "a wheel outside the view is left alone");

            scroll = Vector2.zero;
            GUIPassHost.RepaintAt(new Vector2(50, 50));
            reveal = true;
            GUIPassHost.RepaintAt(new Vector2(50, 50));
            GUIPassHost.RepaintAt(new Vector2(50, 50));
            Check.Equal(new Vector2(0, 170), scroll, "the revealed bottom edge lines up with the view's");
            Check.Null(GUIPassHost.Failure, "no failure");
            GUIPassHost.Stop();
        }

        static bool MouseUsed()
        {
            return (bool)GUIHost.Get(typeof(GUIUtility), null, "mouseUsed");
        }

        static void SetMouseUsed(bool value)
        {
            typeof(GUIUtility).GetProperty("mouseUsed", BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, value, null);
        }

        [Case]
        static void UnpairedEndsAndGroups()
        {
            bool endThrew = false;
            bool emptyUsed = true, drawnUsed = false;
            Vector2 groupOrigin = Vector2.zero;
            GUIPassHost.Run(() =>
            {
                if (GUIPassHost.PassType != EventType.MouseDown)
                    return;
                try
                {
                    GUI.EndScrollView();
                }
                catch (InvalidOperationException)
                {
                    endThrew = true;
                }
                SetMouseUsed(false);
                GUI.BeginGroup(new Rect(20, 30, 100, 100));
                groupOrigin = GUIClip.Unclip(Vector2.zero);
                GUI.EndGroup();
                emptyUsed = MouseUsed();
                GUI.BeginGroup(new Rect(20, 30, 100, 100), "titled");
                GUI.EndGroup();
                drawnUsed = MouseUsed();
            });
            GUIPassHost.Press(new Vector2(50, 50));
            Check.That(endThrew, "an end without a begin throws the stack's InvalidOperationException");
            Check.Equal(new Vector2(20, 30), groupOrigin, "a group moves the origin to its corner");
            Check.That(!emptyUsed, "an empty group takes no pointer");
            Check.That(drawnUsed, "a group with a content takes the pointer over it");
            Check.Null(GUIPassHost.Failure, "no failure");
            GUIPassHost.Stop();
        }
    }
}
