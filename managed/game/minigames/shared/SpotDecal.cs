using HalvoEngine;

// A decal on a piece, hidden until revealed, then showing one of its sprite's looks at random.
public class SpotDecal : MonoBehaviour
{
    public SpriteControl sprite;

    public void Start()
    {
        sprite = GetComponent<SpriteControl>();
        renderer.enabled = false;
    }

    public void Reveal()
    {
        renderer.enabled = true;
        ShowRandomLook();
    }

    public void ShowRandomLook()
    {
        if (sprite == null)
            sprite = GetComponent<SpriteControl>();
        int looks = sprite.animations != null ? sprite.animations.Length : 0;
        sprite.PlayAnimation(LocalizedTextLabel.RandomWithin(0, looks - 1));
    }
}
