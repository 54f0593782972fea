using System.Collections.Generic;
using HalvoEngine;

// A floor toy that switches a group of sprites on and off; switching on makes the first page's seated
// customers react.
public class SpriteGroupToggle : MonoBehaviour
{
    public AudioClip switchSound;
    public List<SpriteControl> sprites = new List<SpriteControl>();
    public bool isOn;

    const int Page = 1;

    public void Start()
    {
        sprites.Clear();
        SpriteControl own = GetComponent<SpriteControl>();
        foreach (SpriteControl sprite in GetComponentsInChildren<SpriteControl>())
            if (sprite != own)
                sprites.Add(sprite);
    }

    public void OnPressBegan()
    {
        if (!isOn && switchSound != null)
            audio.PlayOneShot(switchSound);
        isOn = !isOn;
        for (int i = 0; i < sprites.Count; ++i)
            sprites[i].renderer.enabled = isOn;
        if (isOn)
            FloorPageReaction.React(Page);
    }
}
