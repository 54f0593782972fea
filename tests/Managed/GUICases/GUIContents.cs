using System;
using HalvoEngine;

namespace HalvoCases.GUICases
{
    // Contents: the id hint of their text, the shared scratch contents and the array builders.
    public static class GUIContents
    {
        static int TextHash(GUIContent content)
        {
            return (int)GUIHost.Get(typeof(GUIContent), content, "textHash");
        }

        static GUIContent Scratch(Type[] parameters, params object[] args)
        {
            return (GUIContent)GUIHost.Invoke(typeof(GUIContent), null, "Scratch", parameters, args);
        }

        static GUIContent[] FromTexts(string[] texts)
        {
            return (GUIContent[])GUIHost.Invoke(typeof(GUIContent), null, "FromTexts", new[] { typeof(string[]) },
                                                new object[] { texts });
        }

        static GUIContent[] FromImages(Texture[] images)
        {
            return (GUIContent[])GUIHost.Invoke(typeof(GUIContent), null, "FromImages", new[] { typeof(Texture[]) },
                                                new object[] { images });
        }

        [Case]
        static void EveryEmptyTextHashesToZeroAndOthersToTheirScaledHash()
        {
            Check.Equal(0, TextHash(new GUIContent("")), "empty text");
            Check.Equal(0, TextHash(new GUIContent((string)null)), "null text");
            Check.Equal(0, TextHash(new GUIContent()), "default content");
            Check.Equal(0, TextHash(new GUIContent((Texture)null)), "image content");
            foreach (string text in new[] { "a", "OK", "Start game", "\u00e9t\u00e9" })
            {
                Check.Equal(unchecked(text.GetHashCode() * 37), TextHash(new GUIContent(text)), "text " + text);
                Check.Equal(TextHash(new GUIContent(text)), TextHash(new GUIContent(string.Copy(text))),
                            "equal texts of " + text);
            }
        }

        [Case]
        static void EachScratchFormSetsOnlyItsOwnFields()
        {
            Type[] text = { typeof(string) };
            Type[] image = { typeof(Texture) };
            Type[] both = { typeof(string), typeof(Texture) };
            Texture2D first = new Texture2D(2, 2);
            Texture2D second = new Texture2D(4, 4);

            GUIContent byImage = Scratch(image, first);
            Check.Equal("", byImage.text, "the image form's text is left as it was");
            Check.That(ReferenceEquals(first, byImage.image), "the image form takes the image");
            byImage.text = "left behind";
            byImage.tooltip = "tip";
            GUIContent again = Scratch(image, second);
            Check.That(ReferenceEquals(byImage, again), "the image form answers one shared content");
            Check.Equal("left behind", again.text, "an earlier caller's text stays");
            Check.Equal("tip", again.tooltip, "an earlier caller's tooltip stays");
            Check.That(ReferenceEquals(second, again.image), "the new image replaces the old");

            GUIContent byText = Scratch(text, "label");
            byText.image = first;
            GUIContent textAgain = Scratch(text, "other");
            Check.That(ReferenceEquals(byText, textAgain), "the text form answers one shared content");
            Check.Equal("other", textAgain.text, "the text form takes the text");
            Check.That(ReferenceEquals(first, textAgain.image), "the text form leaves the image");

            GUIContent byBoth = Scratch(both, "both", second);
            Check.Equal("both", byBoth.text, "the two-field form's text");
            Check.That(ReferenceEquals(second, byBoth.image), "the two-field form's image");
            Check.That(!ReferenceEquals(byBoth, byText) && !ReferenceEquals(byBoth, byImage) &&
                           !ReferenceEquals(byText, byImage),
                       "the three forms share nothing");
            GUIContent empty = (GUIContent)GUIHost.Get(typeof(GUIContent), null, "emptyContent");
            Check.Equal("", empty.text, "the empty content's text");
            Check.That(!ReferenceEquals(empty, byText) && !ReferenceEquals(empty, byImage) &&
                           !ReferenceEquals(empty, byBoth),
                       "the empty content is no scratch content");
            // Leave the shared contents as a fresh class has them.
            byImage.text = "";
            byImage.tooltip = "";
            byImage.image = null;
            byText.image = null;
            Texture2D.DestroyImmediate(first);
            Texture2D.DestroyImmediate(second);
        }

        [Case]
        static void ArraysBecomeOneNewContentPerElement()
        {
            Check.Equal(0, FromTexts(new string[0]).Length, "no texts");
            Check.Equal(0, FromImages(new Texture[0]).Length, "no images");

            GUIContent[] texts = FromTexts(new[] { "one", null, "" });
            Check.Equal(3, texts.Length, "one content per text");
            Check.Equal("one", texts[0].text, "first text");
            Check.Null(texts[1].text, "a null text stays null");
            Check.Equal("", texts[2].text, "an empty text");
            Check.That(texts[0].image == null && texts[0].tooltip == "", "texts carry no image or tooltip");
            Check.That(!ReferenceEquals(texts[1], texts[2]), "each element gets its own content");

            Texture2D image = new Texture2D(2, 2);
            GUIContent[] images = FromImages(new Texture[] { image, null });
            Check.Equal(2, images.Length, "one content per image");
            Check.That(ReferenceEquals(image, images[0].image), "first image");
            Check.That(images[1].image == null, "a null image");
            Check.Equal("", images[0].text, "images carry the empty text");

            Check.Throws<NullReferenceException>(() => FromTexts(null), "a null text array");
            Check.Throws<NullReferenceException>(() => FromImages(null), "a null image array");
            Texture2D.DestroyImmediate(image);
        }

        // A content type of a script's own: its fields come after the base's.
        class TaggedContent : GUIContent
        {
            public string label = "not the text";
            public Texture other;
            public TaggedContent(string text, Texture image, string tooltip) : base(text, image, tooltip) {}
        }

        [Case]
        static void TheEngineReadsEachContentsOwnFieldsWhateverItsClass()
        {
            GUISkin before = GUIHost.CurrentSkin;
            GUISkin skin = GUIHost.NewSkin();
            skin.font = FontHost.MakeBitmapFont();
            GUIHost.Activate(skin);
            GUIStyle style = new GUIStyle();
            Texture2D first = new Texture2D(2, 2);
            Texture2D second = new Texture2D(4, 4);
            TaggedContent tagged = new TaggedContent("AB", first, "tip B");
            tagged.other = second;
            // The classes alternate, so the engine's knowledge of the last class is both kept and replaced.
            GUIContent[] contents =
            {
                new GUIContent("A", second, "tip A"), tagged, new GUIContent("ABA"), tagged,
                new TaggedContent("", null, ""), new GUIContent("B", first, ""),
            };
            string[] texts = { "A", "AB", "ABA", "AB", null, "B" };
            string[] tooltips = { "tip A", "tip B", null, "tip B", null, null };
            int[] images = { second.GetInstanceID(), first.GetInstanceID(), 0, first.GetInstanceID(), 0,
                             first.GetInstanceID() };
            for (int i = 0; i < contents.Length; ++i)
            {
                style.CalcSize(contents[i]);
                Check.Equal(texts[i], GUIHost.TempContentText(), "text of content " + i);
                Check.Equal(tooltips[i], GUIHost.TempContentTooltip(), "tooltip of content " + i);
                Check.Equal(images[i], GUIHost.TempContentImage(), "image of content " + i);
            }
            GUIHost.Activate(GUIHost.NewSkin());
            GUIHost.CurrentSkin = before;
            Texture2D.DestroyImmediate(first);
            Texture2D.DestroyImmediate(second);
        }
    }
}
