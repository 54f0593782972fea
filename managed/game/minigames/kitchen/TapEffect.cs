using HalvoEngine;

// The small flash a tap leaves.
public class TapEffect : MonoBehaviour
{
    public void Start()
    {
        renderer.enabled = false;
    }

    public void Show()
    {
        renderer.enabled = true;
        GetComponent<SpriteControl>().PlayAnimation(0);
    }
}
