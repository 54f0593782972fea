using System;
using HalvoEngine;

// One step of a super animation: a sprite control and the name of the animation it plays there.
[Serializable]
public class SuperSpriteAnimEntry
{
    public SpriteControl sprite;
    public string animName;
    [NonSerialized]
    public FrameAnimation anim;

    // Finds the animation by name; a control on an inactive object is woken for the look-up, then put back.
    public void Init()
    {
        if (sprite == null)
            return;
        GameObject holder = sprite.gameObject;
        bool wasInactive = !holder.activeSelf;
        if (wasInactive)
            holder.SetActive(true);
        anim = sprite.FindAnimation(animName);
        if (wasInactive)
            holder.SetActive(false);
        if (anim == null)
            Debug.LogError(KitNames.SuperEntryOpening + animName + KitNames.SuperEntryMiddle + holder.name +
                           KitNames.SuperEntryEnding);
    }

    public void Play()
    {
        sprite.PlayAnimation(anim);
    }

    public void PlayInReverse()
    {
        sprite.PlayAnimationReversed(anim);
    }
}
