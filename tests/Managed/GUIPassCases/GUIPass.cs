using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoCases
{
    // Events through the engine's GUI manager to the OnGUI of GUIProbe behaviours
    // (tests/Managed/GUIPassHostServices.cpp), and the window list read back.
    public static class GUIPass
    {
        public const int MouseDown = 0;
        public const int MouseUp = 1;
        public const int MouseDrag = 3;
        public const int Repaint = 7;

        // One dispatch: behaviours with automatic layout see a layout event first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Send(int type, float x, float y, int button);

        public static void Send(int type, float x, float y)
        {
            Send(type, x, y, 0);
        }

        // Outside every dispatch: the GUI state as the engine makes it at start.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetState();

        // int.MinValue when no window has the id.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int WindowDepth(int id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int WindowCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int FocusedWindow();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void WindowRect(int id, out Rect rect);

        public static Rect WindowRectOf(int id)
        {
            Rect rect;
            WindowRect(id, out rect);
            return rect;
        }

        // A probe whose OnGUI runs body; destroyed by the returned scope.
        public static ProbeScope Probe(Action<Event> body, bool useLayout = true)
        {
            GameObject holder = new GameObject("GUI probe");
            GUIProbe probe = holder.AddComponent<GUIProbe>();
            probe.useGUILayout = useLayout;
            probe.body = body;
            return new ProbeScope(holder, probe);
        }
    }

    public sealed class ProbeScope : IDisposable
    {
        readonly GameObject m_Holder;
        public readonly GUIProbe probe;

        internal ProbeScope(GameObject holder, GUIProbe probe)
        {
            m_Holder = holder;
            this.probe = probe;
        }

        public void Dispose()
        {
            HalvoEngine.Object.DestroyImmediate(m_Holder);
        }
    }

    // Runs a case's code inside a real OnGUI and records the event types it saw.
    public class GUIProbe : MonoBehaviour
    {
        public Action<Event> body;
        public readonly List<EventType> seen = new List<EventType>();

        void OnGUI()
        {
            Event e = Event.current;
            seen.Add(e.type);
            if (body != null)
                body(e);
        }
    }
}
