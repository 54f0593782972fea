using System;
using HalvoEngine;

namespace HalvoCases.GUICases
{
    // Buttons, repeat buttons, toggles, labels and boxes run through the engine's GUI manager, and the
    // texture drawing's fitting, materials and events.
    public static class GUIControls
    {
        static readonly Rect kRect = new Rect(10, 20, 100, 40);
        static readonly Vector2 kInside = new Vector2(50, 40);
        static readonly Vector2 kOutside = new Vector2(300, 300);

        struct ClickRow
        {
            public string name;
            public Vector2 press;
            public Vector2 release;
            public bool clicked;
        }

        static readonly ClickRow[] kClicks = {
            new ClickRow { name = "press and release inside", press = kInside, release = kInside, clicked = true },
            new ClickRow { name = "press inside, release outside", press = kInside, release = kOutside, clicked = false },
            new ClickRow { name = "press outside, release inside", press = kOutside, release = kInside, clicked = false },
        };

        [Case]
        static void AButtonClicksOnAReleaseInsideWhileItHoldsThePointer()
        {
            GUIStyle style = new GUIStyle();
            foreach (ClickRow row in kClicks)
            {
                int clicks = 0;
                bool changedOnRelease = false;
                EventType releaseAfter = EventType.Ignore;
                GUIPassHost.Run(() =>
                {
                    bool clicked = GUI.Button(kRect, "b", style);
                    if (clicked)
                        ++clicks;
                    if (GUIPassHost.PassType == EventType.MouseUp)
                    {
                        changedOnRelease = GUI.changed;
                        releaseAfter = Event.current.type;
                    }
                });
                GUIPassHost.Press(row.press);
                bool heldAfterPress = GUIPassHost.GetHotControl() != 0;
                GUIPassHost.Release(row.release);
                Check.Equal(row.clicked ? 1 : 0, clicks, row.name + ": clicks");
                Check.Equal(row.clicked, changedOnRelease, row.name + ": changed");
                Check.Equal(row.press == kInside, heldAfterPress, row.name + ": held after the press");
                Check.Equal(row.press == kInside ? EventType.Used : EventType.MouseUp, releaseAfter,
                            row.name + ": the release is used by the button that held the pointer");
                Check.Equal(0, GUIPassHost.GetHotControl(), row.name + ": the release lets go");
                Check.Null(GUIPassHost.Failure, row.name + ": no failure");
                GUIPassHost.Stop();
            }
        }

        [Case]
        static void ARepeatButtonReportsEveryRepaintWhileHeldOverItAndTheReleaseOverIt()
        {
            GUIStyle style = new GUIStyle();
            string seen = "";
            GUIPassHost.Run(() =>
            {
                bool held = GUI.RepeatButton(kRect, "r", style);
                if (GUIPassHost.PassType != EventType.Layout)
                    seen += GUIPassHost.PassType + (held ? "+ " : "- ");
            });
            GUIPassHost.Press(kInside);
            GUIPassHost.RepaintAt(kInside);
            GUIPassHost.RepaintAt(kInside);
            GUIPassHost.RepaintAt(kOutside);
            GUIPassHost.Release(kInside);
            GUIPassHost.Press(kInside);
            GUIPassHost.Release(kOutside);
            Check.Equal("MouseDown- Repaint+ Repaint+ Repaint- MouseUp+ MouseDown- MouseUp- ", seen, "what it reported");
            Check.Equal(0, GUIPassHost.GetHotControl(), "let go");
            Check.Null(GUIPassHost.Failure, "no failure");
            GUIPassHost.Stop();
        }

        [Case]
        static void AToggleFlipsOnceOnTheClickAndElseAnswersItsValue()
        {
            GUIStyle style = new GUIStyle();
            bool value = false;
            string seen = "";
            GUIPassHost.Run(() =>
            {
                bool result = GUI.Toggle(kRect, value, "t", style);
                if (GUIPassHost.PassType != EventType.Layout)
                    seen += GUIPassHost.PassType + (result ? ":on" : ":off") + (GUI.changed ? "!" : "") + " ";
                if (GUIPassHost.PassType == EventType.Layout)
                    Check.Equal(value, result, "the layout pass answers the value");
            });
            GUIPassHost.Press(kInside);
            GUIPassHost.Release(kInside);
            GUIPassHost.RepaintAt(kInside);
            value = true;
            GUIPassHost.Press(kInside);
            GUIPassHost.Release(kOutside);
            Check.Equal("MouseDown:off MouseUp:on! Repaint:off MouseDown:on MouseUp:on ", seen, "what it answered");
            Check.Null(GUIPassHost.Failure, "no failure");
            GUIPassHost.Stop();
        }

        [Case]
        static void LabelsAndBoxesNeverTakeThePointerOrUseAnEvent()
        {
            GUIStyle style = new GUIStyle();
            EventType after = EventType.Ignore;
            GUIPassHost.Run(() =>
            {
                GUI.Label(kRect, "l", style);
                GUI.Box(kRect, "b", style);
                GUI.Label(kRect, new GUIContent("skin"));
                GUI.Box(kRect, new GUIContent("skin"));
                if (GUIPassHost.PassType == EventType.MouseDown)
                    after = Event.current.type;
            });
            GUIPassHost.Press(kInside);
            Check.Equal(EventType.MouseDown, after, "the press is still unused");
            Check.Equal(0, GUIPassHost.GetHotControl(), "no control holds the pointer");
            GUIPassHost.Release(kInside);
            GUIPassHost.RepaintAt(kInside);
            Check.Null(GUIPassHost.Failure, "no failure");
            GUIPassHost.Stop();

            // Outside every OnGUI the managed controls refuse.
            Check.Throws<ArgumentException>(() => GUI.Box(kRect, "b", style), "a box outside OnGUI");
            Check.Throws<ArgumentException>(() => GUI.RepeatButton(kRect, "r", style), "a repeat button outside OnGUI");
        }

        struct FitRow
        {
            public int width;
            public int height;
            public ImageFitMode mode;
            public Rect screen;
            public Rect source;
        }

        static readonly Rect kSquare = new Rect(0, 0, 100, 100);
        static readonly Rect kWhole = new Rect(0, 0, 1, 1);
        static readonly FitRow[] kFits = {
            new FitRow { width = 200, height = 100, mode = ImageFitMode.Stretch, screen = kSquare, source = kWhole },
            new FitRow { width = 200, height = 100, mode = ImageFitMode.FitInside, screen = new Rect(0, 25, 100, 50), source = kWhole },
            new FitRow { width = 200, height = 100, mode = ImageFitMode.CropToFill, screen = kSquare, source = new Rect(0.25f, 0, 0.5f, 1) },
            new FitRow { width = 100, height = 200, mode = ImageFitMode.CropToFill, screen = kSquare, source = new Rect(0, 0.25f, 1, 0.5f) },
            new FitRow { width = 100, height = 200, mode = ImageFitMode.FitInside, screen = new Rect(25, 0, 50, 100), source = kWhole },
        };

        static int IDOf(HalvoEngine.Object o)
        {
            return o != null ? o.GetInstanceID() : 0;
        }

        [Case]
        static void DrawTextureFitsTheImageInRepaintsOnly()
        {
            GUIPassHost.RecordTextureDraws();
            foreach (FitRow row in kFits)
            {
                Texture2D image = new Texture2D(row.width, row.height);
                string label = row.width + " x " + row.height + " " + row.mode;
                GUIPassHost.Run(() => GUI.DrawTexture(kSquare, image, row.mode));
                GUIPassHost.RecordTextureDraws();
                GUIPassHost.Press(kInside);
                GUIPassHost.Release(kInside);
                Check.Equal(0, GUIPassHost.TextureDrawCount(), label + ": nothing drawn in the layout, press and release");
                GUIPassHost.RepaintAt(kInside);
                Rect screen, source;
                int textureID, materialID;
                uint color;
                if (Check.Equal(1, GUIPassHost.TextureDrawCount(), label + ": drawn once in the repaint") &&
                    GUIPassHost.TextureDraw(0, out screen, out source, out textureID, out materialID, out color))
                {
                    Check.Equal(row.screen, screen, label + ": screen rectangle");
                    Check.Equal(row.source, source, label + ": source rectangle");
                    Check.Equal(image.GetInstanceID(), textureID, label + ": the image");
                }
                Check.Null(GUIPassHost.Failure, label + ": no failure");
                GUIPassHost.Stop();
            }
        }

        [Case]
        static void DrawTextureTintsWithTheGUIColourAndPicksTheMaterialByBlending()
        {
            Texture2D image = new Texture2D(4, 4);
            Material blend = null, blit = null;
            GUIPassHost.RecordTextureDraws();
            GUIPassHost.Run(() =>
            {
                blend = (Material)GUIHost.Get(typeof(GUI), null, "blendMaterial");
                blit = (Material)GUIHost.Get(typeof(GUI), null, "blitMaterial");
                GUI.color = new Color(1, 0, 0, 0.5f);
                GUI.DrawTexture(kSquare, image, ImageFitMode.Stretch, true);
                GUI.DrawTexture(kSquare, image, ImageFitMode.Stretch, false);
                GUI.DrawTextureRegion(new Rect(5, 6, 7, 8), image, new Rect(0.1f, 0.2f, 0.3f, 0.4f), false);
                GUI.DrawTexture(kSquare, image, (ImageFitMode)7);
            });
            GUIPassHost.RepaintAt(kInside);
            Check.Equal(3, GUIPassHost.TextureDrawCount(), "an unknown fit mode draws nothing");
            Rect screen, source;
            int textureID, materialID;
            uint color;
            string[] names = { "blended", "blitted", "region" };
            int[] materials = { IDOf(blend), IDOf(blit), IDOf(blit) };
            for (int i = 0; i < 3 && GUIPassHost.TextureDraw(i, out screen, out source, out textureID, out materialID, out color); ++i)
            {
                Check.Equal(0x7F0000FFu, color, names[i] + ": the GUI colour as bytes");
                Check.Equal(materials[i], materialID, names[i] + ": material");
                if (i == 2)
                {
                    Check.Equal(new Rect(5, 6, 7, 8), screen, "region: where");
                    Check.Equal(new Rect(0.1f, 0.2f, 0.3f, 0.4f), source, "region: which part");
                }
            }
            Check.Null(GUIPassHost.Failure, "no failure");
            GUIPassHost.Stop();

            // A missing image is the engine's to report, in repaints only.
            GUIPassHost.RecordTextureDraws();
            Host.StartCapture();
            GUIPassHost.Run(() => GUI.DrawTexture(kSquare, null));
            GUIPassHost.Press(kOutside);
            GUIPassHost.Release(kOutside);
            string quiet = Host.TakeLog();
            GUIPassHost.RepaintAt(kOutside);
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(!quiet.Contains("DrawGUITexture"), "no report outside the repaint: " + quiet);
            Check.That(log.Contains("DrawGUITexture: texture is null"), "the repaint reports the missing image: " + log);
            Check.Equal(0, GUIPassHost.TextureDrawCount(), "nothing drawn");
            Check.Null(GUIPassHost.Failure, "a missing image throws nothing");
            GUIPassHost.Stop();
        }
    }
}
