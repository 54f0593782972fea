using HalvoEngine;

// A button of a scene-select group: the first press hides the group's other buttons and loads its
// scene directly; later presses do nothing.
public class SceneSelectButton : MonoBehaviour
{
    public string sceneName;
    public bool pressed;

    public void OnPressBegan()
    {
        OnPress();
    }

    public void OnPress()
    {
        if (pressed)
            return;
        pressed = true;
        Object[] buttons = Object.FindObjectsOfType(typeof(SceneSelectButton));
        foreach (Object found in buttons)
        {
            var other = (SceneSelectButton)found;
            if (other == this)
                continue;
            if (other.collider != null)
                other.collider.enabled = false;
            if (other.renderer != null)
                other.renderer.enabled = false;
        }
        Application.LoadLevel(sceneName);
    }
}
