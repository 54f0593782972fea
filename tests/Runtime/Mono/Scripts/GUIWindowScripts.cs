using HalvoEngine;

namespace HalvoTests
{
    // One draggable window, declared at the same rect every pass; notes the rect each declaration answers
    // and each event its function sees.
    public class GUIWindowScript : MonoBehaviour
    {
        GUIStyle style;

        void OnGUI()
        {
            if (style == null)
                style = new GUIStyle();
            Rect rect = GUI.Window(4, new Rect(10, 10, 100, 80), DoWindow, new GUIContent("title"), style);
            Journal.Add(Event.current.rawType + " " + rect.x + "," + rect.y);
        }

        public static GUIStyle NamedStyle(string name)
        {
            GUIStyle named = new GUIStyle();
            named.name = name;
            return named;
        }

        void DoWindow(int id)
        {
            Journal.Add("window " + id + " " + Event.current.rawType);
            GUI.DragWindow(new Rect(0, 0, 100, 20));
        }
    }

    // A window whose function throws on every call.
    public class GUIThrowingWindow : MonoBehaviour
    {
        void OnGUI()
        {
            GUI.Window(5, new Rect(0, 0, 50, 50), Throw, new GUIContent("t"), new GUIStyle());
            Journal.Add("declared " + Event.current.rawType);
        }

        void Throw(int id)
        {
            throw new System.InvalidOperationException("window " + id + " failed");
        }
    }

    // Drags with no window around it.
    public class GUIDragOutsideWindow : MonoBehaviour
    {
        void OnGUI()
        {
            GUI.DragWindow(new Rect(0, 0, 100, 20));
        }
    }
}
