using HalvoEngine;

// Goes to the floor on every press, busy loader or not.
public class PlayPressButton : MonoBehaviour
{
    public void OnPressBegan()
    {
        OnPress();
    }

    public void OnPress()
    {
        LauncherPlayButton.GoToFloor();
    }
}
