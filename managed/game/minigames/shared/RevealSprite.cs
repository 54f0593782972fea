using HalvoEngine;

// A picture hidden until its slot is filled.
public class RevealSprite : MonoBehaviour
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
