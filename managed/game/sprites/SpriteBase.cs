using HalvoEngine;

public delegate void AnimationCompleteCallback(SpriteBase sprite);
public delegate void AnimationFrameCallback(SpriteBase sprite, int frame);

// The base of the sprites that play frame animations: the timing the subclasses' steps use, the animating
// flag that says whether the sprite is in the animation timer's list, the callbacks and the play hooks.
// Disabling or destroying a running sprite takes it off the timer but keeps the flag as a note, so enabling
// resumes it; hiding pauses.
public abstract class SpriteBase : SpriteRoot, ITimedSprite
{
    protected internal AnimationCompleteCallback animCompleteCallback;
    protected internal AnimationFrameCallback animFrameCallback;
    public bool playOnStart;
    public bool blendFrames;
    public int initialAnimation;
    protected internal int currentAnimIndex;
    protected internal float elapsedSinceFrame;
    protected internal float frameInterval;
    protected internal float pendingFrames;
    protected internal bool animating;
    protected internal SPRITE_FRAME nextFrameInfo;

    protected SpriteBase()
    {
        nextFrameInfo = new SPRITE_FRAME(0.0f);
    }

    public override void Hide(bool h)
    {
        base.Hide(h);
        if (h)
            PauseAnimation();
    }

    public override void OnDisable()
    {
        base.OnDisable();
        if (animating)
        {
            StopTimedAnimation();
            animating = true;
        }
    }

    public override void OnEnable()
    {
        base.OnEnable();
        if (Application.isPlaying && animating)
        {
            animating = false;
            StartTimedAnimation();
        }
    }

    public override void OnDestroy()
    {
        if (animating)
        {
            StopTimedAnimation();
            animating = true;
        }
        base.OnDestroy();
    }

    public override void CopyFrom(SpriteRoot s)
    {
        base.CopyFrom(s);
        SpriteBase other = s as SpriteBase;
        if (other != null)
        {
            initialAnimation = other.initialAnimation;
            playOnStart = other.playOnStart;
        }
    }

    public override void Clear()
    {
        base.Clear();
        animCompleteCallback = null;
    }

    public override void Start()
    {
        base.Start();
        if (spriteMesh != null)
            spriteMesh.UseUV2 = blendFrames;
    }

    public override void Awake()
    {
        base.Awake();
    }

    public override ITimedSprite PreviousTimed
    {
        get { return previousTimed; }
        set { previousTimed = value; }
    }

    public override ITimedSprite NextTimed
    {
        get { return nextTimed; }
        set { nextTimed = value; }
    }

    // Take the sprite out of the timer's list and clear the animating flag.
    public abstract void StopTimedAnimation();
    // Put the sprite into the timer's list and set the animating flag.
    public abstract void StartTimedAnimation();

    public virtual void StopAnimation()
    {
    }

    public virtual void PlayAnimationReversed(string name)
    {
    }

    public virtual void PlayAnimationReversed(int index)
    {
    }

    public virtual void PlayAnimation(string name)
    {
    }

    public virtual void PlayAnimation(int index)
    {
    }

    public virtual bool StepAnimation(float elapsed)
    {
        return false;
    }

    // The current animation stays current, so it can be resumed.
    public void PauseAnimation()
    {
        if (animating)
            StopTimedAnimation();
    }

    public void RevertToStaticFrame()
    {
        if (animating)
            StopAnimation();
        InitUVs();
        ApplyPixelInset();
        if (autoResize || pixelPerfect)
            ResizeFromFrame();
    }

    // The name game scripts use for showing the static frame.
    public void Refresh()
    {
        RevertToStaticFrame();
    }

    public void SetFramerate(float fps)
    {
        frameInterval = 1.0f / fps;
    }

    public void SetCompletionCallback(AnimationCompleteCallback callback)
    {
        animCompleteCallback = callback;
    }

    public void SetFrameCallback(AnimationFrameCallback callback)
    {
        animFrameCallback = callback;
    }

    public void SetResizedCallback(SpriteResizedCallback callback)
    {
        resizedCallbacks = callback;
    }

    public void AddResizedCallback(SpriteResizedCallback callback)
    {
        resizedCallbacks = (SpriteResizedCallback)System.Delegate.Combine(resizedCallbacks, callback);
    }

    public void RemoveResizedCallback(SpriteResizedCallback callback)
    {
        resizedCallbacks = (SpriteResizedCallback)System.Delegate.Remove(resizedCallbacks, callback);
    }

    public bool Animating
    {
        get { return animating; }
        set
        {
            if (value)
                PlayAnimation(currentAnimIndex);
        }
    }

    public int CurrentAnimIndex
    {
        get { return currentAnimIndex; }
        set { currentAnimIndex = value; }
    }
}
