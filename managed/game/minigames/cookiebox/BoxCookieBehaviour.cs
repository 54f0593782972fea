using HalvoEngine;

// A small cookie in the box, hidden until its big cookie has flown in.
public class BoxCookieBehaviour : MonoBehaviour
{
    public int cookieId;

    public void Start()
    {
        SetVisible(false);
    }

    public void SetVisible(bool visible)
    {
        foreach (Renderer shown in GetComponentsInChildren<Renderer>())
            shown.enabled = visible;
    }

    public bool IsVisible()
    {
        return renderer.enabled;
    }
}
