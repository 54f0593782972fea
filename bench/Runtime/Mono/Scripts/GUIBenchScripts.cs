using HalvoEngine;

namespace HalvoBench
{
    // An OnGUI as small layout code makes it: a few controls asking for their ids.
    public class LayoutGUI : MonoBehaviour
    {
        public int calls;

        void OnGUI()
        {
            ++calls;
            GUIUtility.GetControlID(FocusType.Passive);
            GUIUtility.GetControlID(FocusType.Keyboard);
            GUIUtility.GetControlID(FocusType.Passive);
        }
    }
}
