using System;
using HalvoEngine;

// An animated mesh sprite whose still image is a pixel rectangle of its texture and whose animations are
// sequences of grid clips. The animation timer hands it real elapsed seconds; it turns them into whole
// frames, optionally cross-fades towards the coming frame, and carries out the end action.
public class FrameSequenceSprite : SpriteBase
{
    public FrameAnimationSequence[] animations;
    protected FrameAnimationSequence currentAnimation;
    public Vector2 staticPixelCorner = Vector2.zero;
    public Vector2 staticPixelSize = Vector2.zero;
    // Awake has built the frames: a play-on-start asked for before then (a managed sprite's quad starts
    // it from inside Awake) waits for them.
    bool framesBuilt;
    bool playOnStartPending;

    public override void DoMirror()
    {
        if (Application.isPlaying)
            return;
        if (screenSize.x == 0.0f || screenSize.y == 0.0f)
            base.Start();
        if (mirror == null)
        {
            mirror = new FrameSequenceSpriteMirror();
            mirror.Mirror(this);
        }
        mirror.Validate(this);
        if (mirror.DidChange(this))
        {
            Init();
            mirror.Mirror(this);
        }
    }

    public override void PlayAnimationByIndex(int index)
    {
        PlayAnimation(index);
    }

    public override int GetAnimationIndex(string name)
    {
        if (animations == null)
            return -1;
        for (int i = 0; i < animations.Length; ++i)
        {
            if (animations[i] != null && string.Equals(animations[i].name, name, StringComparison.OrdinalIgnoreCase))
                return i;
        }
        return -1;
    }

    public override Vector2 GetDefaultPixelSize(Func<string, string> pathFromGuid, Func<string, Texture2D> loadTexture)
    {
        return staticPixelSize;
    }

    public override void InitUVs()
    {
        Vector2 corner = PixelPointToUVPoint(staticPixelCorner);
        Vector2 size = PixelSizeToUVSize(staticPixelSize);
        uvRect = new Rect(corner.x, corner.y, size.x, size.y);
        frameInfo.uvRectangle = uvRect;
    }

    public override void CopyFrom(SpriteRoot s)
    {
        base.CopyFrom(s);
        FrameSequenceSprite source = s as FrameSequenceSprite;
        if (source == null)
            return;
        staticPixelCorner = source.staticPixelCorner;
        staticPixelSize = source.staticPixelSize;
        InitUVs();
        SetPixelInset(source.pixelInset);
        if (!pixelPerfect && !autoResize)
            SetSize(source.width, source.height);
        else
            ResizeFromFrame();
        if (source.animations != null && source.animations.Length > 0)
        {
            animations = new FrameAnimationSequence[source.animations.Length];
            for (int i = 0; i < animations.Length; ++i)
            {
                animations[i] = source.animations[i] != null ? source.animations[i].Clone() : new FrameAnimationSequence();
                animations[i].index = i;
            }
        }
        if (animations == null)
            return;
        for (int i = 0; i < animations.Length; ++i)
        {
            if (animations[i] != null)
                animations[i].BuildFrames(this);
        }
    }

    public override void Clear()
    {
        base.Clear();
        if (currentAnimation != null)
        {
            PauseAnimation();
            currentAnimation = null;
        }
    }

    public override void Start()
    {
        if (started)
            return;
        base.Start();
        if (playOnStart && animations != null && initialAnimation < animations.Length && Application.isPlaying)
        {
            if (framesBuilt)
                PlayAnimation(initialAnimation);
            else
                playOnStartPending = true;
        }
    }

    public override void Awake()
    {
        base.Awake();
        Init();
        if (animations == null)
            animations = new FrameAnimationSequence[0];
        for (int i = 0; i < animations.Length; ++i)
        {
            if (animations[i] == null)
                animations[i] = new FrameAnimationSequence();
            animations[i].index = i;
            animations[i].BuildFrames(this);
        }
        framesBuilt = true;
        if (playOnStartPending)
        {
            playOnStartPending = false;
            PlayAnimation(initialAnimation);
        }
    }

    public override void StopTimedAnimation()
    {
        SpriteAnimationTimer.Unregister(this);
        animating = false;
    }

    public override void StartTimedAnimation()
    {
        if (animating || !Application.isPlaying || !gameObject.activeInHierarchy)
            return;
        animating = true;
        SpriteAnimationTimer.Register(this);
    }

    public override void StopAnimation()
    {
        StopTimedAnimation();
        if (currentAnimation != null)
            currentAnimation.Reset();
        RevertToStaticFrame();
    }

    // The animation at the index, or none with the error naming it.
    FrameAnimationSequence AnimationAt(int index)
    {
        if (animations != null && index >= 0 && index < animations.Length && animations[index] != null)
            return animations[index];
        Debug.LogError(string.Format(KitNames.NoAnimationAtIndex, gameObject.name, index,
                                     animations != null ? animations.Length : 0));
        return null;
    }

    FrameAnimationSequence AnimationNamed(string name)
    {
        FrameAnimationSequence found = FindAnimation(name);
        if (found == null)
            Debug.LogError(string.Format(KitNames.NoAnimationNamed, gameObject.name, name));
        return found;
    }

    public override void PlayAnimation(int index)
    {
        FrameAnimationSequence found = AnimationAt(index);
        if (found != null)
            PlayAnimation(found);
    }

    public override void PlayAnimation(string name)
    {
        FrameAnimationSequence found = AnimationNamed(name);
        if (found != null)
            PlayAnimation(found);
    }

    public override void PlayAnimationReversed(int index)
    {
        FrameAnimationSequence found = AnimationAt(index);
        if (found != null)
            PlayAnimationReversed(found);
    }

    public override void PlayAnimationReversed(string name)
    {
        FrameAnimationSequence found = AnimationNamed(name);
        if (found == null)
            return;
        found.PrepareReversed();
        PlayAnimationReversed(found);
    }

    public void PlayAnimation(FrameAnimationSequence animation)
    {
        Play(animation, false);
    }

    public void PlayAnimationReversed(FrameAnimationSequence animation)
    {
        Play(animation, true);
    }

    void Play(FrameAnimationSequence animation, bool reversed)
    {
        if (animation == null || deleted || !gameObject.activeInHierarchy)
            return;
        if (!started)
            Start();
        currentAnimation = animation;
        if (!reversed)
            currentAnimIndex = animation.index;
        animation.Reset();
        if (reversed)
            animation.PrepareReversed();
        frameInterval = animation.frameRate != 0.0f ? 1.0f / animation.frameRate : 1.0f;
        elapsedSinceFrame = frameInterval;
        // An endless animation counts its frames as -1: it runs as surely as a long one.
        int displayed = animation.GetFramesDisplayed();
        bool runs = displayed > 1 || displayed < 0 || animation.endAction != AnimationEndAction.KeepLastFrame;
        if (runs && animation.frameRate != 0.0f)
        {
            StepAnimation(0.0f);
            if (!animating)
                StartTimedAnimation();
            return;
        }
        PauseAnimation();
        if (animCompleteCallback != null)
            animCompleteCallback(this);
        StepAnimation(0.0f);
    }

    public void PlayAnimationUnlessPlaying(int index)
    {
        if (currentAnimation == null || animations == null || index < 0 || index >= animations.Length)
        {
            PlayAnimation(index);
            return;
        }
        if (animations[index] != currentAnimation || !animating)
            PlayAnimation(index);
    }

    public void PlayAnimationUnlessPlaying(string name)
    {
        if (currentAnimation == null)
        {
            PlayAnimation(name);
            return;
        }
        if (currentAnimation.name != name || !animating)
            PlayAnimation(name);
    }

    public void PlayAnimationUnlessPlaying(FrameAnimationSequence animation)
    {
        if (animation != currentAnimation || !animating)
            PlayAnimation(animation);
    }

    public void ResumeAnimation()
    {
        if (currentAnimation != null)
            StartTimedAnimation();
    }

    public FrameAnimationSequence CurrentAnimation()
    {
        return currentAnimation;
    }

    public FrameAnimationSequence FindAnimation(string name)
    {
        if (animations == null)
            return null;
        for (int i = 0; i < animations.Length; ++i)
        {
            if (animations[i] != null && animations[i].name == name)
                return animations[i];
        }
        return null;
    }

    public void AddAnimation(FrameAnimationSequence animation)
    {
        FrameAnimationSequence[] old = animations ?? new FrameAnimationSequence[0];
        FrameAnimationSequence[] grown = new FrameAnimationSequence[old.Length + 1];
        Array.Copy(old, grown, old.Length);
        grown[old.Length] = animation;
        if (animation != null)
            animation.index = old.Length;
        animations = grown;
    }

    public override bool StepAnimation(float elapsed)
    {
        FrameAnimationSequence animation = currentAnimation;
        if (animation == null)
            return false;
        elapsedSinceFrame += Mathf.Max(0.0f, elapsed);
        pendingFrames = elapsedSinceFrame / frameInterval;
        if (pendingFrames < 1.0f)
        {
            if (blendFrames)
                ApplyColor(new Color(1.0f, 1.0f, 1.0f, 1.0f - pendingFrames));
            return true;
        }
        while (pendingFrames >= 1.0f)
        {
            if (!animation.GetNextFrame(ref frameInfo))
                return EndAnimation(animation);
            pendingFrames -= 1.0f;
            elapsedSinceFrame -= frameInterval;
        }
        if (blendFrames)
        {
            PeekNextFrame(animation);
            ApplyColor(new Color(1.0f, 1.0f, 1.0f, 1.0f - pendingFrames));
        }
        uvRect = frameInfo.uvRectangle;
        ApplyPixelInset();
        if (pixelPerfect || autoResize)
            ResizeFromFrame();
        return true;
    }

    // The coming frame into the second texture coordinates, the animation left where it was.
    void PeekNextFrame(FrameAnimationSequence animation)
    {
        int clipIndex = animation.CurrentClipIndex;
        int direction = animation.StepDirection;
        GridFrameAnimation clip = animation.clips != null && clipIndex >= 0 && clipIndex < animation.clips.Length
                                      ? animation.clips[clipIndex]
                                      : null;
        int clipFrame = clip != null ? clip.CurrentFrame : 0;
        int clipDirection = clip != null ? clip.StepDirection : 1;
        animation.GetNextFrame(ref nextFrameInfo);
        animation.CurrentClipIndex = clipIndex;
        animation.StepDirection = direction;
        if (clip != null)
        {
            clip.SetCurrentFrame(clipFrame);
            clip.SetStepDirection(clipDirection);
        }
        if (spriteMesh == null)
            return;
        Vector2[] second = spriteMesh.UVs2;
        if (second == null || second.Length < 4)
            return;
        Rect r = nextFrameInfo.uvRectangle;
        second[0] = new Vector2(r.x, r.y + r.height);
        second[1] = new Vector2(r.x, r.y);
        second[2] = new Vector2(r.x + r.width, r.y);
        second[3] = new Vector2(r.x + r.width, r.y + r.height);
    }

    bool EndAnimation(FrameAnimationSequence animation)
    {
        if (blendFrames)
            ApplyColor(Color.white);
        bool calledBack = false;
        switch (animation.endAction)
        {
            case AnimationEndAction.KeepLastFrame:
                PauseAnimation();
                uvRect = frameInfo.uvRectangle;
                ApplyPixelInset();
                if (pixelPerfect || autoResize)
                    ResizeFromFrame();
                break;
            case AnimationEndAction.ShowStaticFrame:
                RevertToStaticFrame();
                currentAnimation = null;
                break;
            case AnimationEndAction.PlayDefaultAnimation:
                if (animCompleteCallback != null)
                    animCompleteCallback(this);
                PlayAnimation(initialAnimation);
                return false;
            case AnimationEndAction.HideSprite:
                Hide(true);
                break;
            case AnimationEndAction.DeactivateObject:
                gameObject.SetActive(false);
                break;
            case AnimationEndAction.DestroyObject:
                if (animCompleteCallback != null)
                    animCompleteCallback(this);
                calledBack = true;
                OnDestroy();
                Destroy(gameObject);
                break;
        }
        if (!calledBack && animCompleteCallback != null)
            animCompleteCallback(this);
        if (!animating)
            currentAnimation = null;
        return false;
    }

    public void SetStaticPixelCorner(Vector2 corner)
    {
        staticPixelCorner = corner;
        InitUVs();
        ApplyPixelInset();
        if (pixelPerfect || autoResize)
            ResizeFromFrame();
    }

    public void SetStaticPixelCorner(int x, int y)
    {
        SetStaticPixelCorner(new Vector2(x, y));
    }

    public void SetStaticPixelSize(Vector2 size)
    {
        staticPixelSize = size;
        Vector2 uv = PixelSizeToUVSize(size);
        uvRect.width = uv.x - 2.0f * uvInset.x;
        uvRect.height = uv.y - 2.0f * uvInset.y;
        frameInfo.uvRectangle = uvRect;
        if (pixelPerfect || autoResize)
            ResizeFromFrame();
    }

    public void SetStaticPixelSize(int width, int height)
    {
        SetStaticPixelSize(new Vector2(width, height));
    }

    public void Setup(float w, float h, Vector2 lowerLeftPixel, Vector2 pixelDimensions)
    {
        Setup(w, h, lowerLeftPixel, pixelDimensions, spriteMesh != null ? spriteMesh.Material : null);
    }

    public void Setup(float w, float h, Vector2 lowerLeftPixel, Vector2 pixelDimensions, Material material)
    {
        width = w;
        height = h;
        staticPixelCorner = lowerLeftPixel;
        staticPixelSize = pixelDimensions;
        uvsInitialized = false;
        StandaloneSpriteMesh own = spriteMesh as StandaloneSpriteMesh;
        if (!managed && own != null)
            own.SetMaterial(material);
        Init();
        if (uvsInitialized)
        {
            InitUVs();
            ApplyPixelInset();
        }
    }

    public static FrameSequenceSprite Create(string name, Vector3 position)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        return holder.AddComponent<FrameSequenceSprite>();
    }

    public static FrameSequenceSprite Create(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<FrameSequenceSprite>();
    }
}
