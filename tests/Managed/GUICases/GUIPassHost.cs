using System;
using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoCases
{
    // GUI passes of the case host (tests/Managed/GUIPassHostServices.cpp): events go through the engine's GUI
    // manager to the OnGUI of one probe behaviour, as the player sends them (a layout pass before each).
    public static class GUIPassHost
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Start();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Send(EventType type, float x, float y, float deltaX, float deltaY);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Repaint();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetHotControl();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetHotControl(int id);
        // Texture draws from here on are recorded (and not drawn).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RecordTextureDraws();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int TextureDrawCount();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool TextureDraw(int index, out Rect screenRect, out Rect sourceRect, out int textureID,
                                              out int materialID, out uint color);

        // A style's fixed size and normal background (null: none), which scripts cannot set.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetStyleLook(GUIStyle style, float fixedWidth, float fixedHeight, Texture2D background);

        // The clock the repeat timing of sliders and scrollbars reads; null gives the real one back.
        public static void SetClock(Func<DateTime> clock)
        {
            GUIHost.SetField(typeof(GUI), null, "clock", clock);
        }

        static GUIProbe s_Probe;
        static GUISkin s_Skin;

        // The skin every pass uses: the case world has no built-in one.
        public static GUISkin Skin
        {
            get
            {
                if (s_Skin == null)
                {
                    s_Skin = GUIHost.NewSkin();
                    s_Skin.font = FontHost.MakeBitmapFont();
                    // Fills the empty built-in slots with default styles, as a stored skin has them.
                    GUIHost.TryFindStyle(s_Skin, "box");
                }
                return s_Skin;
            }
        }

        // Runs body in the OnGUI of every pass until the next call; a failure in it is kept in Failure.
        public static void Run(Action body)
        {
            if (s_Probe == null)
            {
                Start();
                s_Probe = new GameObject("GUI probe").AddComponent<GUIProbe>();
            }
            GUIProbe.skin = Skin;
            GUIProbe.body = body;
            GUIProbe.failure = null;
        }

        public static Exception Failure { get { return GUIProbe.failure; } }
        public static EventType PassType { get { return GUIProbe.passType; } }

        public static void Press(Vector2 at) { Send(EventType.MouseDown, at.x, at.y, 0, 0); }
        public static void Drag(Vector2 at) { Send(EventType.MouseDrag, at.x, at.y, 0, 0); }
        public static void Release(Vector2 at) { Send(EventType.MouseUp, at.x, at.y, 0, 0); }
        public static void Wheel(Vector2 at, Vector2 delta) { Send(EventType.ScrollWheel, at.x, at.y, delta.x, delta.y); }

        // A repaint with the pointer there.
        public static void RepaintAt(Vector2 at)
        {
            Send(EventType.MouseMove, at.x, at.y, 0, 0);
            Repaint();
        }

        // Ends a case: no body runs any more and no control holds the pointer.
        public static void Stop()
        {
            GUIProbe.body = null;
            SetHotControl(0);
        }
    }

    // The behaviour whose OnGUI runs the case's body.
    public class GUIProbe : MonoBehaviour
    {
        public static Action body;
        public static GUISkin skin;
        public static Exception failure;
        // The type of the pass's event as it began (a control that uses it changes it to Used).
        public static EventType passType;

        void OnGUI()
        {
            if (body == null)
                return;
            passType = Event.current.type;
            try
            {
                GUI.skin = skin;
                body();
            }
            catch (GUIExitException)
            {
                throw;
            }
            catch (Exception e)
            {
                if (failure == null)
                    failure = e;
            }
        }
    }
}
