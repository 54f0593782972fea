using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // What a control shows. The engine reads the first three fields in this order.
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        string m_Text = "";
        Texture m_Image;
        string m_Tooltip = "";

        // Shared contents: immediate-mode code fills a scratch one and passes it on instead of allocating.
        // A scratch content stays valid until the next Scratch call of the same form.
        internal static readonly GUIContent emptyContent = new GUIContent("");
        static readonly GUIContent scratchText = new GUIContent();
        static readonly GUIContent scratchImage = new GUIContent();
        static readonly GUIContent scratchTextImage = new GUIContent();

        public static readonly GUIContent none = new GUIContent("");

        public GUIContent() {}
        public GUIContent(string text) { m_Text = text; }
        public GUIContent(Texture image) { m_Image = image; }
        public GUIContent(string text, string tooltip) { m_Text = text; m_Tooltip = tooltip; }
        public GUIContent(string text, Texture image, string tooltip)
        {
            m_Text = text;
            m_Image = image;
            m_Tooltip = tooltip;
        }

        public string text { get { return m_Text; } set { m_Text = value; } }
        public Texture image { get { return m_Image; } set { m_Image = value; } }
        public string tooltip { get { return m_Tooltip; } set { m_Tooltip = value; } }

        // The hint of control ids made for this content: every empty text gives 0.
        internal int textHash
        {
            get
            {
                if (string.IsNullOrEmpty(m_Text))
                    return 0;
                return unchecked(m_Text.GetHashCode() * 37);
            }
        }

        internal static GUIContent Scratch(string text)
        {
            scratchText.m_Text = text;
            return scratchText;
        }

        internal static GUIContent Scratch(Texture image)
        {
            scratchImage.m_Image = image;
            return scratchImage;
        }

        internal static GUIContent Scratch(string text, Texture image)
        {
            scratchTextImage.m_Text = text;
            scratchTextImage.m_Image = image;
            return scratchTextImage;
        }

        internal static GUIContent[] FromTexts(string[] texts)
        {
            GUIContent[] contents = new GUIContent[texts.Length];
            for (int i = 0; i < texts.Length; ++i)
                contents[i] = new GUIContent(texts[i]);
            return contents;
        }

        internal static GUIContent[] FromImages(Texture[] images)
        {
            GUIContent[] contents = new GUIContent[images.Length];
            for (int i = 0; i < images.Length; ++i)
                contents[i] = new GUIContent(images[i]);
            return contents;
        }
    }
}
