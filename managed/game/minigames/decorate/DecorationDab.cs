using HalvoEngine;

// One decoration on an item: animation 0 of its sprite is the raw look, 1 the cooked look.
public class DecorationDab : MonoBehaviour
{
    public void Start()
    {
        ShowRaw();
    }

    public void ShowLook(int look)
    {
        GetComponent<SpriteControl>().PlayAnimation(look);
    }

    public void ShowRaw()
    {
        ShowLook(0);
    }

    public void ShowCooked()
    {
        ShowLook(1);
    }
}
