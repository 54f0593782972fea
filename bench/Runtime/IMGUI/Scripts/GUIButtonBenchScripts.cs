using HalvoEngine;

namespace HalvoBench
{
    // Fifty buttons in one OnGUI, their rectangles, content and style made once.
    public class FiftyButtons : MonoBehaviour
    {
        const int kButtons = 50;
        Rect[] rects;
        GUIContent content;
        GUIStyle style;
        public int clicks;

        void OnGUI()
        {
            if (rects == null)
            {
                rects = new Rect[kButtons];
                for (int i = 0; i < kButtons; ++i)
                    rects[i] = new Rect(10 + (i % 5) * 110, 10 + (i / 5) * 30, 100, 24);
                content = new GUIContent("");
                style = new GUIStyle();
            }
            for (int i = 0; i < kButtons; ++i)
                if (GUI.Button(rects[i], content, style))
                    ++clicks;
        }
    }
}
