using System;
using HalvoEngine;

public delegate void SuperSpriteAnimCallback(SuperSpriteAnim anim);

// A named chain of sprite-control animations: each entry's control is shown and played in turn, hidden
// when the next one starts; at the end the chain repeats, runs back (ping-pong) or finishes.
[Serializable]
public class SuperSpriteAnim
{
    public string name;
    public SuperSpriteAnimEntry[] entries = new SuperSpriteAnimEntry[0];
    [NonSerialized]
    public SuperSpriteAnimCallback sequenceCompleteCallback;
    public int index;
    public int repeatCount;
    public bool pingPong;
    // What the owning super sprite does at the end: 0 nothing, 1 play its default animation, 2 deactivate
    // its object and children, 3 delete every entry's control and destroy its object.
    public int sequenceEndAction;
    public bool deactivateNonPlaying;
    public bool deactivateRecursively;
    protected int currentEntry;
    protected int stepDirection = 1;
    protected int loopsDone;
    protected bool isRunning;
    // One delegate for every control's completion, so playing allocates nothing.
    [NonSerialized]
    AnimationCompleteCallback finished;

    AnimationCompleteCallback Finished
    {
        get
        {
            if (finished == null)
                finished = AnimationFinished;
            return finished;
        }
    }

    int EntryCount
    {
        get { return entries != null ? entries.Length : 0; }
    }

    bool CurrentInside
    {
        get { return currentEntry >= 0 && currentEntry < EntryCount; }
    }

    SpriteControl CurrentControl
    {
        get { return CurrentInside ? entries[currentEntry].sprite : null; }
    }

    public int CurrentEntry
    {
        get { return currentEntry; }
    }

    public int StepDirection
    {
        get { return stepDirection; }
    }

    public int LoopsDone
    {
        get { return loopsDone; }
    }

    // Keeps only the entries that have a control, each with its animation looked up and its control hidden.
    public void Init(int animIndex, SuperSpriteAnimCallback completeCallback, AnimationFrameCallback frameCallback)
    {
        sequenceCompleteCallback = completeCallback;
        index = animIndex;
        var kept = new System.Collections.Generic.List<SuperSpriteAnimEntry>();
        for (int i = 0; i < EntryCount; ++i)
        {
            SuperSpriteAnimEntry entry = entries[i];
            if (entry == null || entry.sprite == null)
                continue;
            entry.Init();
            kept.Add(entry);
            if (frameCallback != null)
                entry.sprite.SetFrameCallback(frameCallback);
            SetSpriteHidden(entry.sprite, true);
        }
        entries = kept.ToArray();
    }

    public void SetFrameCallback(AnimationFrameCallback callback)
    {
        for (int i = 0; i < EntryCount; ++i)
        {
            if (entries[i] != null && entries[i].sprite != null)
                entries[i].sprite.SetFrameCallback(callback);
        }
    }

    // The entry at currentEntry is what the operations act on: without one, the call is logged and does
    // nothing.
    bool HasCurrentEntry()
    {
        if (CurrentInside && entries[currentEntry] != null && entries[currentEntry].sprite != null)
            return true;
        Debug.LogError(KitNames.SuperNothingPrefix + name + KitNames.SuperNoEntrySuffix);
        return false;
    }

    // An entry whose animation was not found would play nothing into its control.
    internal bool CanPlay()
    {
        if (!HasCurrentEntry())
            return false;
        if (entries[currentEntry].anim != null)
            return true;
        Debug.LogError(KitNames.SuperNothingPrefix + name + KitNames.SuperNoAnimationSuffix);
        return false;
    }

    // Whether a play from the start would find something to play; says why not once.
    internal bool CanPlayFromStart()
    {
        if (EntryCount == 0 || entries[0] == null || entries[0].sprite == null)
        {
            Debug.LogError(KitNames.SuperNothingPrefix + name + KitNames.SuperNoEntrySuffix);
            return false;
        }
        if (entries[0].anim != null)
            return true;
        Debug.LogError(KitNames.SuperNothingPrefix + name + KitNames.SuperNoAnimationSuffix);
        return false;
    }

    public void Reset()
    {
        if (!HasCurrentEntry())
            return;
        Stop();
        currentEntry = 0;
        stepDirection = 1;
        loopsDone = 0;
        for (int i = 1; i < EntryCount; ++i)
            SetSpriteHidden(entries[i].sprite, true);
    }

    public void Play()
    {
        if (!CanPlay())
            return;
        isRunning = true;
        SpriteControl control = entries[currentEntry].sprite;
        control.SetCompletionCallback(Finished);
        SetSpriteHidden(control, false);
        entries[currentEntry].Play();
    }

    public void Stop()
    {
        if (!HasCurrentEntry())
            return;
        isRunning = false;
        SpriteControl control = entries[currentEntry].sprite;
        control.StopAnimation();
        control.SetCompletionCallback(null);
    }

    public void Pause()
    {
        if (!HasCurrentEntry())
            return;
        isRunning = false;
        entries[currentEntry].sprite.PauseAnimation();
    }

    public void Unpause()
    {
        if (!HasCurrentEntry())
            return;
        isRunning = true;
        entries[currentEntry].sprite.ResumeAnimation();
    }

    public bool IsRunning()
    {
        return isRunning;
    }

    public SpriteControl GetCurrentSprite()
    {
        return CurrentControl;
    }

    public void Hide(bool hide)
    {
        SpriteControl control = CurrentControl;
        if (control != null)
            SetSpriteHidden(control, hide);
    }

    public bool IsHidden()
    {
        SpriteControl control = CurrentControl;
        return control != null && control.IsHidden();
    }

    public void SetSpriteHidden(SpriteControl control, bool hide)
    {
        if (control == null)
            return;
        if (!deactivateNonPlaying)
            control.Hide(hide);
        else if (deactivateRecursively)
            control.gameObject.SetActiveRecursively(!hide);
        else
            control.gameObject.SetActive(!hide);
    }

    // The completion callback of the playing control: on to the next entry, back the other way, round again
    // or finished.
    public void AnimationFinished(SpriteBase finishedSprite)
    {
        SpriteControl control = finishedSprite as SpriteControl;
        int n = EntryCount;
        int next = currentEntry + stepDirection;
        if (next >= 0 && next < n)
        {
            if (control != null)
            {
                control.SetCompletionCallback(null);
                SetSpriteHidden(control, true);
            }
            currentEntry = next;
        }
        else if (stepDirection > 0 && pingPong)
        {
            stepDirection = -1;
            FrameAnimation anim = CurrentInside ? entries[currentEntry].anim : null;
            if (control != null && anim != null)
                control.PlayAnimationReversed(anim, anim.FrameCount - 2);
            return;
        }
        else if (repeatCount != -1 && repeatCount < loopsDone + 1)
        {
            isRunning = false;
            if (control != null)
                control.SetCompletionCallback(null);
            if (sequenceCompleteCallback != null)
                sequenceCompleteCallback(this);
            return;
        }
        else
        {
            ++loopsDone;
            if (pingPong)
            {
                if (CurrentInside && entries[currentEntry].anim != null)
                    entries[currentEntry].sprite.PlayAnimation(entries[currentEntry].anim, 1);
                stepDirection = -stepDirection;
                return;
            }
            if (control != null)
            {
                SetSpriteHidden(control, true);
                control.SetCompletionCallback(null);
            }
            currentEntry = 0;
        }
        if (!CanPlay())
            return;
        SuperSpriteAnimEntry entry = entries[currentEntry];
        SetSpriteHidden(entry.sprite, false);
        entry.sprite.SetCompletionCallback(Finished);
        if (stepDirection < 1)
            entry.PlayInReverse();
        else
            entry.Play();
    }

    public void Delete()
    {
        for (int i = 0; i < EntryCount; ++i)
        {
            SuperSpriteAnimEntry entry = entries[i];
            if (entry == null || entry.sprite == null)
                continue;
            entry.sprite.OnDestroy();
            HalvoEngine.Object.Destroy(entry.sprite);
        }
    }
}
