using System;
using System.Reflection;
using HalvoEngine;

namespace HalvoCases.GUICases
{
    // Skins: their style table and lookups, becoming current, and the text-editing settings.
    public static class GUISkins
    {
        // The built-in slots, registered under their own names.
        static readonly string[] kSlots = {
            "box", "button", "toggle", "label", "window", "textField", "textArea", "horizontalSlider",
            "horizontalSliderThumb", "verticalSlider", "verticalSliderThumb", "horizontalScrollbar",
            "horizontalScrollbarThumb", "horizontalScrollbarLeftButton", "horizontalScrollbarRightButton",
            "verticalScrollbar", "verticalScrollbarThumb", "verticalScrollbarUpButton",
            "verticalScrollbarDownButton", "scrollView" };

        static GUIStyle Slot(GUISkin skin, string slot)
        {
            return (GUIStyle)typeof(GUISkin).GetProperty(slot).GetValue(skin, null);
        }

        static GUIStyle Named(string name)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            return style;
        }

        [Case]
        static void AnEmptySkinGetsTwentyNamedDefaultsOnItsFirstLookup()
        {
            GUISkin skin = GUIHost.NewSkin();
            Check.Equal(1, skin.customStyles.Length, "a new skin has one custom slot");
            Check.Null(skin.customStyles[0], "and it is empty");
            Check.NotNull(skin.settings, "a new skin has settings");
            foreach (string slot in kSlots)
                Check.Null(Slot(skin, slot), "before any lookup, " + slot);

            Check.NotNull(GUIHost.TryFindStyle(skin, "label"), "the first lookup");
            for (int i = 0; i < kSlots.Length; ++i)
            {
                GUIStyle style = Slot(skin, kSlots[i]);
                if (!Check.NotNull(style, "after the lookup, " + kSlots[i]))
                    continue;
                Check.Equal(kSlots[i], style.name, "the name of " + kSlots[i]);
                Check.That(ReferenceEquals(style, GUIHost.TryFindStyle(skin, kSlots[i])), "found by name: " + kSlots[i]);
                for (int j = 0; j < i; ++j)
                    Check.That(!ReferenceEquals(style, Slot(skin, kSlots[j])), kSlots[i] + " is not " + kSlots[j]);
            }
        }

        [Case]
        static void LookupsIgnoreCaseAndCustomStylesReplaceBuiltInOnes()
        {
            GUISkin skin = GUIHost.NewSkin();
            GUIStyle button = new GUIStyle();
            skin.button = button;
            GUIStyle custom = Named("Button");
            GUIStyle first = Named("extra");
            GUIStyle later = Named("EXTRA");
            skin.customStyles = new[] { null, custom, null, first, later };
            foreach (string name in new[] { "button", "BUTTON", "Button", "bUtToN" })
                Check.That(ReferenceEquals(custom, GUIHost.TryFindStyle(skin, name)), "custom style for " + name);
            Check.That(ReferenceEquals(button, skin.button), "the slot itself keeps the built-in style");
            Check.Equal("button", button.name, "which is still registered by its name");
            Check.That(ReferenceEquals(later, GUIHost.TryFindStyle(skin, "Extra")), "the later of two equal names");
            Check.That(ReferenceEquals(skin.label, GUIHost.LookUpStyle(skin, "LABEL")), "a built-in style in capitals");

            // The table is built once: later slot changes are not seen.
            skin.label = new GUIStyle();
            Check.That(!ReferenceEquals(skin.label, GUIHost.TryFindStyle(skin, "label")), "the table is kept");
        }

        [Case]
        static void AMissingStyleWarnsAndAnswersTheRedErrorStyle()
        {
            GUISkin skin = GUIHost.NewSkin();
            skin.name = "Menu Skin";
            Host.StartCapture();
            Check.Null(GUIHost.TryFindStyle(skin, "nothing"), "a plain search finds nothing");
            Check.Null(GUIHost.TryFindStyle(skin, null), "nor for a null name");
            Check.Equal("", Host.TakeLog(), "and says nothing");

            GUIStyle error = GUIHost.LookUpStyle(skin, "nothing");
            string log = Host.TakeLog();
            Check.That(ReferenceEquals(GUIHost.ErrorStyle, error), "the shared error style");
            Check.That(log.Contains("nothing") && log.Contains("Menu Skin"), "the warning names style and skin: " + log);
            Check.That(error.stretchHeight, "the error style stretches vertically");
            Check.Equal(new Color(1, 0, 0, 1), error.normal.textColor, "the error style's text is red");
            Check.That(ReferenceEquals(error, GUIHost.LookUpStyle(skin, "other")), "one error style for all");
            Host.TakeLog();

            GUISkin gone = GUIHost.NewSkin();
            HalvoEngine.Object.DestroyImmediate(gone);
            Check.Null(GUIHost.TryFindStyle(gone, "box"), "a destroyed skin finds nothing");
            Check.That(Host.TakeLog().Length > 0, "and says why");
            Check.That(ReferenceEquals(error, GUIHost.LookUpStyle(gone, "box")), "its lookup answers the error style");
            Host.StopCapture();
        }

        [Case]
        static void ACopiedSkinKeepsItsStylesCustomStylesAndSettings()
        {
            GUISkin skin = GUIHost.NewSkin();
            skin.button = Named("Big Button");
            skin.button.padding.left = 9;
            skin.button.normal.textColor = new Color(0.25f, 0.5f, 0.75f, 1);
            skin.customStyles = new[] { Named("Title"), null, Named("Footer") };
            skin.settings.cursorFlashSpeed = 0.8f;
            skin.settings.selectLineOnTripleClick = false;
            skin.settings.cursorColor = new Color(1, 0.5f, 0, 1);

            GUISkin copy = (GUISkin)HalvoEngine.Object.Instantiate(skin);
            if (!Check.NotNull(copy, "the copy"))
                return;
            Check.That(!ReferenceEquals(skin.button, copy.button), "the copy has styles of its own");
            Check.Equal("Big Button", copy.button.name, "a style's name");
            Check.Equal(9, copy.button.padding.left, "a style's padding");
            Check.Equal(new Color(0.25f, 0.5f, 0.75f, 1), copy.button.normal.textColor, "a state's text colour");
            Check.Equal(3, copy.customStyles.Length, "the custom styles");
            Check.Equal("Footer", copy.customStyles[2].name, "the last custom style");
            Check.Equal(0.8f, copy.settings.cursorFlashSpeed, "the blink period");
            Check.That(!copy.settings.selectLineOnTripleClick, "the triple-click setting");
            Check.Equal(new Color(1, 0.5f, 0, 1), copy.settings.cursorColor, "the cursor colour");
            Check.That(ReferenceEquals(copy.customStyles[0], GUIHost.TryFindStyle(copy, "title")),
                       "the copy's custom styles are found by name");
            HalvoEngine.Object.DestroyImmediate(copy);
        }

        static int s_Changes;
        static void CountChange()
        {
            ++s_Changes;
        }

        [Case]
        static void ActivatingMakesTheSkinCurrentAndTellsTheListener()
        {
            GUISkin before = GUIHost.CurrentSkin;
            FieldInfo listener = typeof(GUISkin).GetField("m_SkinChanged", BindingFlags.NonPublic | BindingFlags.Static);
            object previous = listener.GetValue(null);
            GUISkin skin = GUIHost.NewSkin();
            GUIHost.Activate(skin);
            Check.That(ReferenceEquals(skin, GUIHost.CurrentSkin), "current without a listener");

            listener.SetValue(null, Delegate.CreateDelegate(listener.FieldType, typeof(GUISkins).GetMethod(
                "CountChange", BindingFlags.NonPublic | BindingFlags.Static)));
            s_Changes = 0;
            GUISkin other = GUIHost.NewSkin();
            GUIHost.Activate(other);
            Check.That(ReferenceEquals(other, GUIHost.CurrentSkin), "the last activated skin is current");
            Check.Equal(1, s_Changes, "the listener is told once");
            listener.SetValue(null, previous);
            GUIHost.CurrentSkin = before;
        }

        [Case]
        static void SettingsStartAtTheirDefaultsAndAskThePlatformOnlyWhenNegative()
        {
            GUISettings settings = new GUISettings();
            Check.That(settings.selectWordOnDoubleClick, "double clicks select words");
            Check.That(settings.selectLineOnTripleClick, "triple clicks select lines");
            Check.Equal(Color.white, settings.cursorColor, "a white cursor");
            Check.Equal(new Color(0.5f, 0.5f, 1.0f, 1.0f), settings.selectionColor, "a light blue selection");
            Check.Equal(2.0f, settings.cursorFlashSpeed, "the platform's blink period by default");
            float[,] rows = { { -1, 2 }, { -0.5f, 2 }, { 0, 0 }, { 0.8f, 0.8f }, { 5, 5 }, { float.NaN, 2 } };
            for (int i = 0; i < rows.GetLength(0); ++i)
            {
                settings.cursorFlashSpeed = rows[i, 0];
                Check.Equal(rows[i, 1], settings.cursorFlashSpeed, "stored " + rows[i, 0]);
            }
        }
    }
}
