using HalvoEngine;

// Says what its first drawn frame's GUI brings it: the layout pass, then the repaint. Uses automatic
// layout (the behaviour's default), so the GUI manager runs it in the layout pass before every event.
// Every pass it shows a label and a button in styles of its own whose text is magenta; the screenshot
// check looks for that colour inside exactly these rectangles (SampleGUIScript.h holds the same numbers).
public class SampleGUI : MonoBehaviour
{
    bool layoutSeen;
    bool drawn;
    GUIStyle labelStyle;
    GUIStyle buttonStyle;

    static GUIStyle TextStyle()
    {
        GUIStyle style = new GUIStyle();
        style.normal.textColor = new Color(1.0f, 0.0f, 1.0f, 1.0f);
        return style;
    }

    void OnGUI()
    {
        if (labelStyle == null)
        {
            labelStyle = TextStyle();
            buttonStyle = TextStyle();
        }
        GUI.Label(new Rect(24.0f, 24.0f, 200.0f, 32.0f), new GUIContent("Halvo label"), labelStyle);
        GUI.Button(new Rect(24.0f, 72.0f, 200.0f, 32.0f), new GUIContent("Halvo button"), buttonStyle);
        if (drawn)
            return;
        EventType type = Event.current.type;
        if (type == EventType.Layout && !layoutSeen)
        {
            layoutSeen = true;
            Debug.Log("SampleGUI: Layout");
        }
        else if (type == EventType.Repaint && layoutSeen)
        {
            drawn = true;
            Debug.Log("SampleGUI: Repaint");
        }
    }
}
