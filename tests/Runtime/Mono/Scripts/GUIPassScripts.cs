using HalvoEngine;

namespace HalvoTests
{
    // A button at (0, 0, 100, 100) that notes each event it sees and each click.
    public class GUIButtonScript : MonoBehaviour
    {
        GUIStyle style;

        void OnGUI()
        {
            if (style == null)
                style = new GUIStyle();
            Event e = Event.current;
            Journal.Add(e.rawType + " " + e.mousePosition.x + "," + e.mousePosition.y);
            if (GUI.Button(new Rect(0, 0, 100, 100), new GUIContent("b"), style))
                Journal.Add("clicked");
        }
    }

    // Uses every mouse-down it is given.
    public class GUIEventUser : MonoBehaviour
    {
        void OnGUI()
        {
            if (Event.current.rawType == EventType.MouseDown)
            {
                Journal.Add("use");
                Event.current.Use();
            }
        }
    }

    // Leaves a red colour, a disabled GUI and a depth behind; its follower must not see them.
    public class GUISettingsLeaker : MonoBehaviour
    {
        void OnGUI()
        {
            GUI.color = Color.red;
            GUI.enabled = false;
            GUI.depth = 3;
        }
    }

    // Says what it sees of the GUI settings and the event, and the ids of three controls.
    public class GUISettingsReader : MonoBehaviour
    {
        void OnGUI()
        {
            Event e = Event.current;
            int a = GUIUtility.GetControlID(11, FocusType.Passive);
            int b = GUIUtility.GetControlID(22, FocusType.Passive);
            int c = GUIUtility.GetControlID(33, FocusType.Passive);
            Journal.Add(e.rawType + " " + e.type + " g" + GUI.color.g + " " + GUI.enabled + " depth " + GUI.depth +
                        " ids " + (b - a) + "," + (c - b));
        }
    }

    // Puts an event of its own in place of the current one; every new input event must bring the engine's
    // master event back before OnGUI runs again.
    public class GUIEventReplacer : MonoBehaviour
    {
        static Event s_First;
        static Event s_Stray;

        void OnGUI()
        {
            Event e = Event.current;
            if (s_First == null)
                s_First = e;
            Journal.Add(e.rawType + (e == s_First ? " master" : e == s_Stray ? " stray" : " other"));
            if (s_Stray == null)
                s_Stray = new Event();
            Event.current = s_Stray;
        }
    }
}
