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
            if (useGUILayout != 0)
            {
                GUILayoutUtility.SelectCache(instanceID, false);
                GUILayoutUtility.BeginLayout(instanceID);
            }
            GUI.changed = false;
        }

        // Layout type 1 lays the script's groups out within the screen, 2 over exactly the screen, 0 not at
        // all. The GUI pass is ended also when the layout throws.
        internal static void EndGUI(int layoutType)
        {
            try
            {
                Event e = Event.current;
                if (e != null && e.type == EventType.Layout)
                {
                    if (layoutType == 1)
                        GUILayoutUtility.RunLayout();
                    else if (layoutType == 2)
                        GUILayoutUtility.RunFullScreenLayout();
                }
                GUILayoutUtility.SelectCache(s_OwnerID, false);
            }
            finally
            {
                Internal_ExitGUI();
            }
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

        // The content's text picks the hint: controls with equal texts draw ids from one sequence.
        public static int GetControlID(GUIContent contents, FocusType focus)
        {
            return GetControlID(contents.textHash, focus);
        }

        public static int GetControlID(FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(0, focus, position);
        }

        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(hint, focus, position);
        }

        public static int GetControlID(GUIContent contents, FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(contents.textHash, focus, position);
        }

        static int Internal_GetNextControlID2(int hint, FocusType focusType, Rect rect)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focusType, ref rect);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focusType, ref Rect rect);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetPermanentControlID();

        // From the coordinates of the current clip to the screen's.
        public static Vector2 ToScreenPoint(Vector2 point)
        {
            return GUIClip.Unclip(point);
        }

        // From the screen's coordinates to those of the current clip.
        public static Vector2 FromScreenPoint(Vector2 point)
        {
            return GUIClip.Clip(point);
        }

        // Only the position moves to the screen's coordinates.
        public static Rect ToScreenRect(Rect rect)
        {
            Vector2 position = ToScreenPoint(new Vector2(rect.x, rect.y));
            return new Rect(position.x, position.y, rect.width, rect.height);
        }

        // The pivot is taken in clip coordinates without the current matrix, which the rotation then
        // follows.
        public static void RotateAboutPivot(float angle, Vector2 pivot)
        {
            Matrix4x4 before = GUIClip.GetMatrix();
            GUIClip.SetMatrix(Matrix4x4.identity);
            Vector2 p = GUIClip.Unclip(pivot);
            Vector3 at = new Vector3(p.x, p.y, 0);
            Matrix4x4 turn = Matrix4x4.TRS(at, Quaternion.Euler(0, 0, angle), Vector3.one) *
                             Matrix4x4.TRS(-at, Quaternion.identity, Vector3.one);
            GUIClip.SetMatrix(turn * before);
        }

        // Unlike the rotation, the pivot goes through the current matrix.
        public static void ScaleAboutPivot(Vector2 scale, Vector2 pivot)
        {
            Matrix4x4 before = GUIClip.GetMatrix();
            Vector2 p = GUIClip.Unclip(pivot);
            Vector3 at = new Vector3(p.x, p.y, 0);
            Matrix4x4 grow = Matrix4x4.TRS(at, Quaternion.identity, new Vector3(scale.x, scale.y, 1)) *
                             Matrix4x4.TRS(-at, Quaternion.identity, Vector3.one);
            GUIClip.SetMatrix(grow * before);
        }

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
