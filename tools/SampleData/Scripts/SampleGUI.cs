using HalvoEngine;

// Says what its first drawn frame's GUI brings it: the layout pass, then the repaint. Uses automatic
// layout (the behaviour's default), so the GUI manager runs it in the layout pass before every event.
public class SampleGUI : MonoBehaviour
{
    bool layoutSeen;
    bool drawn;

    void OnGUI()
    {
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
