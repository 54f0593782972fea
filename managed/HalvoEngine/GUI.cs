using System;
using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Controls live in several files of this class, grouped by kind; this one holds the state they share.
    public sealed partial class GUI
    {
        internal static readonly int s_BoxHint = "Box".GetHashCode();
        internal static readonly int s_RepeatButtonHint = "repeatButton".GetHashCode();
        internal static readonly int s_ToggleHint = "Toggle".GetHashCode();
        internal static readonly int s_ButtonGridHint = "ButtonGrid".GetHashCode();
        internal static readonly int s_SliderHint = "Slider".GetHashCode();
        internal static readonly int s_BeginGroupHint = "BeginGroup".GetHashCode();
        internal static readonly int s_ScrollviewHint = "scrollView".GetHashCode();

        internal static float arrowStepSize = 10f;
        internal static int keyboardTextFieldId = -1;
        internal static readonly System.Collections.Generic.Stack<GUIScrollState> openScrollViews =
            new System.Collections.Generic.Stack<GUIScrollState>(16);
        static DateTime s_NextArrowStepTime = DateTime.Now;
        internal static int heldScrollbarId;
        static int s_SliderTroughSide;
        static Rect s_AuxiliaryRect;
        static GUISkin s_Skin;

        internal static DateTime nextArrowStepTime
        {
            get { return s_NextArrowStepTime; }
            set { s_NextArrowStepTime = value; }
        }
        internal static int sliderTroughSide
        {
            get { return s_SliderTroughSide; }
            set { s_SliderTroughSide = value; }
        }
        internal static Rect auxiliaryRect
        {
            get { return s_AuxiliaryRect; }
            set { s_AuxiliaryRect = value; }
        }

        // The skin controls read their default styles from; only GUI code may use it.
        public static GUISkin skin
        {
            get
            {
                GUIUtility.CheckOnGUI();
                return s_Skin;
            }
            set
            {
                GUIUtility.CheckOnGUI();
                SetSkin(value);
            }
        }

        // Null or a destroyed skin installs the default one.
        internal static void SetSkin(GUISkin value)
        {
            if (value == null)
                value = GUIUtility.GetDefaultSkin();
            s_Skin = value;
            if (value != null)
                value.Activate();
        }

        public static Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_color(ref Color value);

        public static Color backgroundColor
        {
            get { Color value; INTERNAL_get_backgroundColor(out value); return value; }
            set { INTERNAL_set_backgroundColor(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_backgroundColor(ref Color value);

        public static Color contentColor
        {
            get { Color value; INTERNAL_get_contentColor(out value); return value; }
            set { INTERNAL_set_contentColor(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_contentColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_contentColor(ref Color value);

        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool changed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static string tooltip
        {
            get
            {
                string text = Internal_GetTooltip();
                return text != null ? text : "";
            }
            set { Internal_SetTooltip(value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern string Internal_GetTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern string Internal_GetMouseTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_SetTooltip(string value);

        // The tooltip of the labelled content under the pointer only; null when there is none.
        public static string mouseTooltip
        {
            get { return Internal_GetMouseTooltip(); }
        }

        // Maps GUI coordinates to the screen.
        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetNextControlName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetNameOfFocusedControl();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusControl(string name);

        internal static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void InitializeGUIClipTexture();

        internal static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void InternalRepaintEditorWindow();
    }
}
