using System;
using System.Collections;

namespace HalvoEngine
{
    // The look of the whole GUI: a font, one style per built-in kind of control, custom styles found by
    // name, and the text-editing settings. Stored as an asset, fields in this order.
    public sealed class GUISkin : ScriptableObject
    {
        [SerializeField] Font m_Font;
        [SerializeField] GUIStyle m_Box;
        [SerializeField] GUIStyle m_Button;
        [SerializeField] GUIStyle m_Toggle;
        [SerializeField] GUIStyle m_Label;
        [SerializeField] GUIStyle m_TextField;
        [SerializeField] GUIStyle m_TextArea;
        [SerializeField] GUIStyle m_Window;
        [SerializeField] GUIStyle m_HorizontalSlider;
        [SerializeField] GUIStyle m_HorizontalSliderThumb;
        [SerializeField] GUIStyle m_VerticalSlider;
        [SerializeField] GUIStyle m_VerticalSliderThumb;
        [SerializeField] GUIStyle m_HorizontalScrollbar;
        [SerializeField] GUIStyle m_HorizontalScrollbarThumb;
        [SerializeField] GUIStyle m_HorizontalScrollbarLeftButton;
        [SerializeField] GUIStyle m_HorizontalScrollbarRightButton;
        [SerializeField] GUIStyle m_VerticalScrollbar;
        [SerializeField] GUIStyle m_VerticalScrollbarThumb;
        [SerializeField] GUIStyle m_VerticalScrollbarUpButton;
        [SerializeField] GUIStyle m_VerticalScrollbarDownButton;
        [SerializeField] GUIStyle m_ScrollView;
        // Older data stores this under "customStyles" (a rename the engine registers at start-up).
        [SerializeField] GUIStyle[] m_CustomStyles = new GUIStyle[1];
        [SerializeField] GUISettings m_Settings = new GUISettings();

        // Built on the first lookup and kept: later changes to the slots are not seen by lookups.
        [NonSerialized] Hashtable m_Styles;

        internal delegate void SkinChangedDelegate();
        // Told whenever a skin becomes current (layout caches hold sizes measured with the old one).
        internal static SkinChangedDelegate m_SkinChanged;
        internal static GUISkin current;

        static GUIStyle s_Error;

        public Font font { get { return m_Font; } set { m_Font = value; } }
        public GUIStyle box { get { return m_Box; } set { m_Box = value; } }
        public GUIStyle button { get { return m_Button; } set { m_Button = value; } }
        public GUIStyle toggle { get { return m_Toggle; } set { m_Toggle = value; } }
        public GUIStyle label { get { return m_Label; } set { m_Label = value; } }
        public GUIStyle textField { get { return m_TextField; } set { m_TextField = value; } }
        public GUIStyle textArea { get { return m_TextArea; } set { m_TextArea = value; } }
        public GUIStyle window { get { return m_Window; } set { m_Window = value; } }
        public GUIStyle horizontalSlider { get { return m_HorizontalSlider; } set { m_HorizontalSlider = value; } }
        public GUIStyle horizontalSliderThumb
        {
            get { return m_HorizontalSliderThumb; }
            set { m_HorizontalSliderThumb = value; }
        }
        public GUIStyle verticalSlider { get { return m_VerticalSlider; } set { m_VerticalSlider = value; } }
        public GUIStyle verticalSliderThumb
        {
            get { return m_VerticalSliderThumb; }
            set { m_VerticalSliderThumb = value; }
        }
        public GUIStyle horizontalScrollbar
        {
            get { return m_HorizontalScrollbar; }
            set { m_HorizontalScrollbar = value; }
        }
        public GUIStyle horizontalScrollbarThumb
        {
            get { return m_HorizontalScrollbarThumb; }
            set { m_HorizontalScrollbarThumb = value; }
        }
        public GUIStyle horizontalScrollbarLeftButton
        {
            get { return m_HorizontalScrollbarLeftButton; }
            set { m_HorizontalScrollbarLeftButton = value; }
        }
        public GUIStyle horizontalScrollbarRightButton
        {
            get { return m_HorizontalScrollbarRightButton; }
            set { m_HorizontalScrollbarRightButton = value; }
        }
        public GUIStyle verticalScrollbar { get { return m_VerticalScrollbar; } set { m_VerticalScrollbar = value; } }
        public GUIStyle verticalScrollbarThumb
        {
            get { return m_VerticalScrollbarThumb; }
            set { m_VerticalScrollbarThumb = value; }
        }
        public GUIStyle verticalScrollbarUpButton
        {
            get { return m_VerticalScrollbarUpButton; }
            set { m_VerticalScrollbarUpButton = value; }
        }
        public GUIStyle verticalScrollbarDownButton
        {
            get { return m_VerticalScrollbarDownButton; }
            set { m_VerticalScrollbarDownButton = value; }
        }
        public GUIStyle scrollView { get { return m_ScrollView; } set { m_ScrollView = value; } }
        public GUIStyle[] customStyles { get { return m_CustomStyles; } set { m_CustomStyles = value; } }
        public GUISettings settings { get { return m_Settings; } }

        // What a lookup of a missing name answers: red text that stretches vertically.
        internal static GUIStyle error
        {
            get
            {
                if (s_Error == null)
                    s_Error = new GUIStyle();
                return s_Error;
            }
        }

        internal void BuildStyleTable()
        {
            if (m_Box == null) m_Box = new GUIStyle();
            if (m_Button == null) m_Button = new GUIStyle();
            if (m_Toggle == null) m_Toggle = new GUIStyle();
            if (m_Label == null) m_Label = new GUIStyle();
            if (m_Window == null) m_Window = new GUIStyle();
            if (m_TextField == null) m_TextField = new GUIStyle();
            if (m_TextArea == null) m_TextArea = new GUIStyle();
            if (m_HorizontalSlider == null) m_HorizontalSlider = new GUIStyle();
            if (m_HorizontalSliderThumb == null) m_HorizontalSliderThumb = new GUIStyle();
            if (m_VerticalSlider == null) m_VerticalSlider = new GUIStyle();
            if (m_VerticalSliderThumb == null) m_VerticalSliderThumb = new GUIStyle();
            if (m_HorizontalScrollbar == null) m_HorizontalScrollbar = new GUIStyle();
            if (m_HorizontalScrollbarThumb == null) m_HorizontalScrollbarThumb = new GUIStyle();
            if (m_HorizontalScrollbarLeftButton == null) m_HorizontalScrollbarLeftButton = new GUIStyle();
            if (m_HorizontalScrollbarRightButton == null) m_HorizontalScrollbarRightButton = new GUIStyle();
            if (m_VerticalScrollbar == null) m_VerticalScrollbar = new GUIStyle();
            if (m_VerticalScrollbarThumb == null) m_VerticalScrollbarThumb = new GUIStyle();
            if (m_VerticalScrollbarUpButton == null) m_VerticalScrollbarUpButton = new GUIStyle();
            if (m_VerticalScrollbarDownButton == null) m_VerticalScrollbarDownButton = new GUIStyle();
            if (m_ScrollView == null) m_ScrollView = new GUIStyle();

            m_Styles = new Hashtable(StringComparer.OrdinalIgnoreCase);
            Register("box", m_Box);
            Register("button", m_Button);
            Register("toggle", m_Toggle);
            Register("label", m_Label);
            Register("window", m_Window);
            Register("textField", m_TextField);
            Register("textArea", m_TextArea);
            Register("horizontalSlider", m_HorizontalSlider);
            Register("horizontalSliderThumb", m_HorizontalSliderThumb);
            Register("verticalSlider", m_VerticalSlider);
            Register("verticalSliderThumb", m_VerticalSliderThumb);
            Register("horizontalScrollbar", m_HorizontalScrollbar);
            Register("horizontalScrollbarThumb", m_HorizontalScrollbarThumb);
            Register("horizontalScrollbarLeftButton", m_HorizontalScrollbarLeftButton);
            Register("horizontalScrollbarRightButton", m_HorizontalScrollbarRightButton);
            Register("verticalScrollbar", m_VerticalScrollbar);
            Register("verticalScrollbarThumb", m_VerticalScrollbarThumb);
            Register("verticalScrollbarUpButton", m_VerticalScrollbarUpButton);
            Register("verticalScrollbarDownButton", m_VerticalScrollbarDownButton);
            Register("scrollView", m_ScrollView);

            // A custom style of a built-in style's name takes its place.
            if (m_CustomStyles != null)
            {
                foreach (GUIStyle style in m_CustomStyles)
                {
                    if (style == null)
                        continue;
                    m_Styles[style.name] = style;
                }
            }

            error.stretchHeight = true;
            error.normal.textColor = Color.red;
        }

        void Register(string styleName, GUIStyle style)
        {
            style.name = styleName;
            m_Styles[styleName] = style;
        }

        // The style of that name (letter case ignored); a missing one warns and answers the error style.
        public GUIStyle GetStyle(string styleName)
        {
            return LookUpStyle(styleName);
        }

        internal GUIStyle LookUpStyle(string styleName)
        {
            GUIStyle style = TryFindStyle(styleName);
            if (style != null)
                return style;
            Event currentEvent = Event.current;
            Debug.LogWarning("Unable to find style '" + styleName + "' in skin '" + SkinName() + "' " +
                             (currentEvent != null ? currentEvent.type.ToString() : "outside any event"));
            return error;
        }

        // The style of that name, or null (nothing logged) when there is none.
        public GUIStyle FindStyle(string styleName)
        {
            return TryFindStyle(styleName);
        }

        internal GUIStyle TryFindStyle(string styleName)
        {
            if (this == null)
            {
                Debug.LogError("GUISkin is null or destroyed: no style can be looked up in it.");
                return null;
            }
            if (m_Styles == null)
                BuildStyleTable();
            // A null name finds nothing rather than throwing out of the table.
            if (styleName == null)
                return null;
            return (GUIStyle)m_Styles[styleName];
        }

        string SkinName()
        {
            return this != null ? name : "(destroyed)";
        }

        // Makes this the skin whose styles and settings the GUI uses.
        internal void Activate()
        {
            current = this;
            GUIStyle.SetDefaultFont(m_Font);
            if (m_SkinChanged != null)
                m_SkinChanged();
        }
    }
}
