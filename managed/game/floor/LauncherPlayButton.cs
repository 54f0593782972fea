using HalvoEngine;

// The launcher's play button: a press on its collider (a ray from its camera) goes to the floor once, and
// only while no scene change runs; it also lets the screen turn to either landscape side.
public class LauncherPlayButton : MonoBehaviour
{
    public bool started;

    public void Update()
    {
        if (started || !PressedThisFrame(this))
            return;
        if (!SceneLoader.IsIdle)
            return;
        if (!Screen.autorotateToLandscapeLeft)
            Screen.autorotateToLandscapeLeft = true;
        if (!Screen.autorotateToLandscapeRight)
            Screen.autorotateToLandscapeRight = true;
        GoToFloor();
        started = true;
    }

    // Button 0 went down this frame over the behaviour's own collider, seen through its own camera (the
    // main camera when the object has none).
    public static bool PressedThisFrame(Component button)
    {
        if (!Input.GetMouseButtonDown(0))
            return false;
        Collider own = button.collider;
        Camera view = button.camera != null ? button.camera : Camera.main;
        if (own == null || view == null)
            return false;
        Ray ray = view.ScreenPointToRay(Input.mousePosition);
        RaycastHit hit;
        return own.Raycast(ray, out hit, float.MaxValue);
    }

    // Every way to the floor: the loader, added over the scene, performs the change.
    public static void GoToFloor()
    {
        SceneLoader.Load(GameNames.Scenes.Floor);
    }
}
