using System;
using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Control ids, focus and the copy buffer; BeginGUI and EndGUI bracket every OnGUI call (the engine calls
    // them by name).
    public sealed class GUIUtility
    {
        internal static int s_SkinMode;
        internal static int s_OwnerID;

        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            s_SkinMode = skinMode;
            s_OwnerID = instanceID;
            GUI.SetSkin(null);
            GUI.changed = false;
        }

        internal static void EndGUI(int layoutType)
        {
        }

        // True when the exception only meant to leave the GUI code early.
        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (exception.GetType() != typeof(GUIExitException) &&
                (exception.InnerException == null || exception.InnerException.GetType() != typeof(GUIExitException)))
                return false;
            Internal_ExitGUI();
            return true;
        }

        // The state object of that type kept for the control, made when missing or of another type.
        public static object GetControlState(Type type, int controlID)
        {
            return GUIControlStateCache.GetOrCreate(type, controlID);
        }

        public static object FindControlState(Type type, int controlID)
        {
            return GUIControlStateCache.Find(type, controlID);
        }

        public static void ExitGUI()
        {
            throw new GUIExitException();
        }

        // Refuses GUI calls made outside every OnGUI.
        internal static void CheckOnGUI()
        {
            if (Internal_GetGUIDepth() <= 0)
                throw new ArgumentException("You can only call GUI functions from inside OnGUI.");
        }

        internal static GUISkin GetDefaultSkin()
        {
            return LoadDefaultSkinForMode(s_SkinMode);
        }

        internal static GUISkin LoadDefaultSkinForMode(int skinMode)
        {
            GUISkin skin = Internal_LoadSkin(skinMode, typeof(GUISkin));
            return skin != null && skin.GetType() == typeof(GUISkin) ? skin : null;
        }

        public static int GetControlID(FocusType focus)
        {
            return GetControlID(0, focus);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetControlID(int hint, FocusType focus);

        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, ref position);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focusType, ref Rect rect);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetPermanentControlID();

        public static int hotControl
        {
            get { return Internal_GetHotControl(); }
            set { Internal_SetHotControl(value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetHotControl();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetHotControl(int value);

        public static extern int keyboardControl
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        internal static extern bool mouseUsed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int Internal_GetGUIDepth();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetDidGUIWindowsEatLastEvent(bool value);

        internal static extern bool textFieldInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern string systemCopyBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern GUISkin Internal_LoadSkin(int skinNumber, Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void UpdateUndoName();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ExitGUI();
    }
}
