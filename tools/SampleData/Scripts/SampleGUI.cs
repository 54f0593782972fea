using HalvoEngine;

// A box with a label and a button in the default skin, and what its first drawn frame's GUI brings it: the
// layout pass, then the repaint. Uses automatic layout (the behaviour's default), so the GUI manager runs it
// in the layout pass before every event. Each click of the button is logged with the count so far, and so is
// the moments it takes and lets go the pointer. The
// screenshot check and the window suite use the same rectangles (SampleGUIScript.h).
public class SampleGUI : MonoBehaviour
{
    static readonly Rect boxRect = new Rect(20.0f, 20.0f, 240.0f, 150.0f);
    static readonly Rect labelRect = new Rect(40.0f, 60.0f, 200.0f, 30.0f);
    static readonly Rect buttonRect = new Rect(40.0f, 110.0f, 120.0f, 40.0f);
    const string labelText = "Halvo label";
    const string buttonText = "Press";

    bool layoutSeen;
    bool drawn;
    int presses;
    bool held;

    void OnGUI()
    {
        GUI.Box(boxRect, "");
        GUI.Label(labelRect, labelText);
        if (GUI.Button(buttonRect, buttonText))
        {
            ++presses;
            Debug.Log("SampleGUI: button pressed " + presses);
        }
        // The button is the only control here that takes the pointer.
        bool holding = GUIUtility.hotControl != 0;
        if (holding && !held)
            Debug.Log("SampleGUI: button held");
        else if (held && !holding)
            Debug.Log("SampleGUI: button let go");
        held = holding;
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
