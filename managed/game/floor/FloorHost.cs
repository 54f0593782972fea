using System.Collections.Generic;
using HalvoEngine;

// The host figure of the floor: idle clips on a timer, a greeting on request, and the parts and sprites its
// clips switch through animation events.
public class FloorHost : MonoBehaviour
{
    public Transform partA;
    public Transform partB;
    public Transform partC;
    public Transform poseHolder;
    public Transform spriteGroup;

    // The group's sprites, searched afresh at each of its events into this one list: no array every idle clip.
    readonly List<SpriteControl> groupSprites = new List<SpriteControl>();

    const float FirstIdleDelay = 10.0f;
    const float IdleInterval = 8.0f;

    public void Start()
    {
        partA = transform.FindChild(GameNamesFloorExtras.Children.HostFront);
        partB = transform.FindChild(GameNamesFloorExtras.Children.HostBack);
        partC = transform.FindChild(GameNamesFloorExtras.Children.HostFigure);
        poseHolder = partC.FindChild(GameNamesFloorExtras.Children.HostPose);
        spriteGroup = partC.FindChild(GameNamesFloorExtras.Children.HostSprites);
        partB.renderer.enabled = false;
        Invoke(GameNamesFloorExtras.Messages.HostIdleTimer, FirstIdleDelay);
    }

    public void IdleTimer()
    {
        PlayIdle();
        Invoke(GameNamesFloorExtras.Messages.HostIdleTimer, IdleInterval);
    }

    // Skipped while a clip plays: the timer goes on regardless.
    public void PlayIdle()
    {
        if (animation.isPlaying)
            return;
        if (Random.Range(0, 2) == 0)
            PlaySecondClip();
        else
            PlayGreeting();
    }

    public void PlayGreeting()
    {
        animation.Play(GameNamesFloorExtras.Clips.HostGreeting);
    }

    public void PlaySecondClip()
    {
        animation.Play(GameNamesFloorExtras.Clips.HostIdle);
    }

    public void ShowFront()
    {
        partA.renderer.enabled = true;
    }

    public void HideFront()
    {
        partA.renderer.enabled = false;
    }

    public void ShowBack()
    {
        partB.renderer.enabled = true;
    }

    public void HideBack()
    {
        partB.renderer.enabled = false;
    }

    public void PlayGroupFirst()
    {
        PlayGroup(0);
    }

    public void PlayGroupSecond()
    {
        PlayGroup(1);
    }

    void PlayGroup(int index)
    {
        spriteGroup.GetComponentsInChildren<SpriteControl>(false, groupSprites);
        for (int i = 0; i < groupSprites.Count; ++i)
            groupSprites[i].PlayAnimation(index);
    }

    public void PlayPoseFirst()
    {
        poseHolder.GetComponent<SpriteControl>().PlayAnimation(0);
    }

    public void PlayPoseSecond()
    {
        poseHolder.GetComponent<SpriteControl>().PlayAnimation(1);
    }

    public void RefreshPose()
    {
        poseHolder.GetComponent<SpriteControl>().Refresh();
    }
}
