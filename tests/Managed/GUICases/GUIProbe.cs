using System;
using HalvoEngine;

namespace HalvoCases
{
    // Runs a case's GUI code inside a real OnGUI call for an event the case makes.
    public class GUIProbe : MonoBehaviour
    {
        Action m_Body;
        Exception m_Failure;

        void OnGUI()
        {
            try
            {
                m_Body();
            }
            catch (Exception e)
            {
                m_Failure = e;
            }
        }

        static GUIProbe s_Probe;

        static GUIProbe Probe()
        {
            if (s_Probe == null)
                s_Probe = new GameObject("GUIProbe").AddComponent<GUIProbe>();
            return s_Probe;
        }

        // The event made current, the body run in OnGUI; what the body threw is thrown again here.
        public static Event Run(EventType type, Vector2 mouse, Action body)
        {
            Event e = new Event();
            e.type = type;
            e.mousePosition = mouse;
            Run(e, body);
            return e;
        }

        public static void Run(Event e, Action body)
        {
            GUIProbe probe = Probe();
            probe.m_Body = body;
            probe.m_Failure = null;
            Event.current = e;
            GUIHost.RunOnGUI(probe);
            Exception failure = probe.m_Failure;
            probe.m_Failure = null;
            if (failure != null)
                System.Runtime.ExceptionServices.ExceptionDispatchInfo.Capture(failure).Throw();
        }

        // A skin with every built-in style made.
        public static GUISkin BuiltSkin()
        {
            GUISkin skin = GUIHost.NewSkin();
            GUIHost.TryFindStyle(skin, "box");
            return skin;
        }

        public static Event Run(EventType type, Action body)
        {
            return Run(type, Vector2.zero, body);
        }
    }
}
