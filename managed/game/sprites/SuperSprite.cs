using HalvoEngine;

public delegate void SuperSpriteCallback(SuperSprite sprite);

// Plays animations longer than one sprite's by chaining sprite controls (super animations); one entry's
// control is visible at a time.
public class SuperSprite : MonoBehaviour
{
    public SuperSpriteAnim[] animations = new SuperSpriteAnim[0];
    protected SuperSpriteAnim currentAnimation;
    protected SuperSpriteCallback completionCallback;
    protected AnimationFrameCallback frameCallback;
    public bool playDefaultOnStart;
    public int defaultAnimation;
    protected bool animating;
    protected bool initialized;

    int AnimationCount
    {
        get { return animations != null ? animations.Length : 0; }
    }

    // Runs once: every super animation is set up, which hides all their controls.
    public void Start()
    {
        if (initialized)
            return;
        initialized = true;
        for (int i = 0; i < AnimationCount; ++i)
        {
            if (animations[i] != null)
                animations[i].Init(i, AnimationFinished, frameCallback);
        }
        if (playDefaultOnStart && defaultAnimation >= 0 && defaultAnimation < AnimationCount)
            PlayAnimation(animations[defaultAnimation]);
    }

    // An animation with nothing to play is logged and changes nothing.
    public void PlayAnimation(SuperSpriteAnim anim)
    {
        if (!initialized)
            Start();
        if (anim == null || !anim.CanPlayFromStart())
            return;
        if (currentAnimation != null)
            currentAnimation.Hide(true);
        currentAnimation = anim;
        anim.Reset();
        animating = true;
        anim.Play();
    }

    public void PlayAnimation(int index)
    {
        if (index >= 0 && index < AnimationCount)
            PlayAnimation(animations[index]);
    }

    public void PlayAnimation(string name)
    {
        SuperSpriteAnim found = GetAnimationEntry(name);
        if (found != null)
            PlayAnimation(found);
    }

    public void PlayAnimationUnlessPlaying(SuperSpriteAnim anim)
    {
        if (anim != currentAnimation || !animating)
            PlayAnimation(anim);
    }

    public void PlayAnimationUnlessPlaying(int index)
    {
        if (currentAnimation == null || currentAnimation.index != index || !animating)
            PlayAnimation(index);
    }

    public void PlayAnimationUnlessPlaying(string name)
    {
        if (currentAnimation == null || currentAnimation.name != name || !animating)
            PlayAnimation(name);
    }

    public void StopAnimation()
    {
        if (currentAnimation != null)
            currentAnimation.Stop();
        animating = false;
    }

    public void PauseAnimation()
    {
        if (currentAnimation != null)
            currentAnimation.Pause();
        animating = false;
    }

    public void ResumeAnimation()
    {
        if (currentAnimation == null)
            return;
        currentAnimation.Unpause();
        animating = true;
    }

    // Hiding pauses a playing sequence and showing resumes it, so a hidden one does not run on unseen.
    public void Hide(bool hide)
    {
        if (currentAnimation == null)
            return;
        currentAnimation.Hide(hide);
        if (!animating)
            return;
        if (hide)
            currentAnimation.Pause();
        else
            currentAnimation.Unpause();
    }

    public bool IsHidden()
    {
        return currentAnimation != null && currentAnimation.IsHidden();
    }

    public SuperSpriteAnim GetCurrentAnim()
    {
        return currentAnimation;
    }

    public SpriteControl GetCurrentSprite()
    {
        return currentAnimation != null ? currentAnimation.GetCurrentSprite() : null;
    }

    public SuperSpriteAnim GetAnimationEntry(int index)
    {
        return index >= 0 && index < AnimationCount ? animations[index] : null;
    }

    public SuperSpriteAnim GetAnimationEntry(string name)
    {
        for (int i = 0; i < AnimationCount; ++i)
        {
            if (animations[i] != null && string.Equals(animations[i].name, name, System.StringComparison.Ordinal))
                return animations[i];
        }
        return null;
    }

    public bool IsPlaying()
    {
        return animating;
    }

    public void SetCompletionCallback(SuperSpriteCallback callback)
    {
        completionCallback = callback;
    }

    public void SetFrameCallback(AnimationFrameCallback callback)
    {
        frameCallback = callback;
        for (int i = 0; i < AnimationCount; ++i)
        {
            if (animations[i] != null)
                animations[i].SetFrameCallback(callback);
        }
    }

    // Every super animation's completion: the callback, then the end action of the current one.
    public void AnimationFinished(SuperSpriteAnim anim)
    {
        animating = false;
        if (completionCallback != null)
            completionCallback(this);
        if (currentAnimation == null)
            return;
        switch (currentAnimation.sequenceEndAction)
        {
            case 1:
                PlayAnimation(defaultAnimation);
                break;
            case 2:
                gameObject.SetActiveRecursively(false);
                break;
            case 3:
                for (int i = 0; i < AnimationCount; ++i)
                {
                    if (animations[i] != null)
                        animations[i].Delete();
                }
                Destroy(gameObject);
                break;
        }
    }
}
