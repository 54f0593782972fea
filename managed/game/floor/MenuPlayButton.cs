using HalvoEngine;

// The menu's play button: as the launcher's, without the rotation.
public class MenuPlayButton : MonoBehaviour
{
    public bool started;

    public void Update()
    {
        if (started || !LauncherPlayButton.PressedThisFrame(this))
            return;
        if (!SceneLoader.IsIdle)
            return;
        LauncherPlayButton.GoToFloor();
        started = true;
    }
}
