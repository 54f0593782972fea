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
}
