using System;
using System.Collections.Generic;
using HalvoEngine;

// The animated sprite the game's scripts drive: named frame animations built from stored definitions at
// wake-up, played forwards or backwards, shown a frame at a time, and stepped by the animation timer on
// real time. Each step applies whole frames to the quad and, with blendFrames, fades towards the coming one.
public abstract class SpriteControl : SpriteBase, IAtlasSource
{
    protected internal Texture2D[] sourceTextures = EmptyArrays<Texture2D>.Value;
    protected internal SpriteFrameRecord[] sourceFrameRecords = EmptyArrays<SpriteFrameRecord>.Value;
    // The run-time animations, one per definition, in definition order; scripts read the list.
    public FrameAnimation[] animations = EmptyArrays<FrameAnimation>.Value;
    protected internal FrameAnimation currentAnimation;
    public bool atlasFlag;

    public abstract AnimationDefinition[] AnimationDefinitions { get; set; }

    public override void Awake()
    {
        base.Awake();
        animations = BuildAnimations(AnimationDefinitions);
    }

    static FrameAnimation[] BuildAnimations(AnimationDefinition[] definitions)
    {
        int count = definitions != null ? definitions.Length : 0;
        var built = count == 0 ? EmptyArrays<FrameAnimation>.Value : new FrameAnimation[count];
        for (int i = 0; i < count; ++i)
        {
            built[i] = new FrameAnimation();
            built[i].LoadDefinition(definitions[i], i);
        }
        return built;
    }

    int AnimationCount
    {
        get { return animations != null ? animations.Length : 0; }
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

    public override void PlayAnimationByIndex(int index)
    {
        PlayAnimation(index);
    }

    public override int GetAnimationIndex(string name)
    {
        for (int i = 0; i < AnimationCount; ++i)
        {
            if (animations[i] != null && string.Equals(animations[i].name, name, StringComparison.CurrentCultureIgnoreCase))
                return i;
        }
        return -1;
    }

    public FrameAnimation FindAnimation(string name)
    {
        for (int i = 0; i < AnimationCount; ++i)
        {
            if (animations[i] != null && string.Equals(animations[i].name, name, StringComparison.Ordinal))
                return animations[i];
        }
        return null;
    }

    public FrameAnimation CurrentAnimation
    {
        get { return currentAnimation; }
    }

    public override void StopTimedAnimation()
    {
        SpriteAnimationTimer.Unregister(this);
        animating = false;
    }

    public override void StartTimedAnimation()
    {
        if (animating || !Application.isPlaying || !gameObject.active)
            return;
        animating = true;
        SpriteAnimationTimer.Register(this);
    }

    // The animation stays current but reset, and the sprite shows its static frame.
    public override void StopAnimation()
    {
        StopTimedAnimation();
        if (currentAnimation != null)
            currentAnimation.Reset();
        RevertToStaticFrame();
    }

    public void ResumeAnimation()
    {
        if (currentAnimation != null)
            StartTimedAnimation();
    }

    // A deleted sprite or an inactive object ignores plays silently; no animation at all is logged.
    bool MayPlay(FrameAnimation anim)
    {
        if (deleted || !gameObject.active)
            return false;
        if (anim == null)
        {
            Debug.LogError(KitNames.ControlNoAnimation);
            return false;
        }
        if (!started)
            Start();
        return true;
    }

    // The end of every forward play: the interval, the first frame shown at once, then the timer or a still.
    // A rate that is not above 0 (negative, or not a number) plays as a still, like 0.
    void BeginPlay(FrameAnimation anim)
    {
        bool still = !(anim.frameRate > 0.0f);
        frameInterval = still ? 1.0f : 1.0f / anim.frameRate;
        elapsedSinceFrame = frameInterval;
        if ((anim.FrameCount > 1 || anim.endAction != AnimationEndAction.KeepLastFrame) && !still)
        {
            // A first step that already ended the animation (a play from past its end) leaves it off the
            // timer, where it would be stepped with nothing to play.
            if (StepAnimation(0.0f) && !animating)
                StartTimedAnimation();
            return;
        }
        PauseAnimation();
        CallBackAsStill(anim);
        StepAnimation(0.0f);
    }

    // A still is complete as it shows; one with no frames at all ends in its first step, which calls back
    // itself, so it is not called back twice.
    void CallBackAsStill(FrameAnimation anim)
    {
        if (anim.FrameCount > 0 && animCompleteCallback != null)
            animCompleteCallback(this);
    }

    public void PlayAnimation(FrameAnimation anim, int frame)
    {
        if (!MayPlay(anim))
            return;
        currentAnimation = anim;
        currentAnimIndex = anim.index;
        anim.Reset();
        anim.SetCurrentFrame(frame - 1);
        BeginPlay(anim);
    }

    public void PlayAnimation(FrameAnimation anim)
    {
        PlayAnimation(anim, 0);
    }

    // An index outside the list (negative too) is logged and plays nothing.
    FrameAnimation AnimationAt(int index)
    {
        if (index >= 0 && index < AnimationCount)
            return animations[index];
        Debug.LogError(KitNames.ControlIndexPrefix + index + KitNames.ControlIndexSuffix);
        return null;
    }

    FrameAnimation AnimationNamed(string name)
    {
        FrameAnimation found = FindAnimation(name);
        if (found == null)
            Debug.LogError(KitNames.ControlNamePrefix + name + KitNames.ControlNameSuffix);
        return found;
    }

    public void PlayAnimationAt(int index, int frame)
    {
        FrameAnimation anim = AnimationAt(index);
        if (anim != null)
            PlayAnimation(anim, frame);
    }

    public override void PlayAnimation(int index)
    {
        PlayAnimationAt(index, 0);
    }

    public void PlayAnimation(string name, int frame)
    {
        FrameAnimation anim = AnimationNamed(name);
        if (anim != null)
            PlayAnimation(anim, frame);
    }

    public override void PlayAnimation(string name)
    {
        PlayAnimation(name, 0);
    }

    // From the last frame back; the current index is left as it was.
    public void PlayAnimationReversed(FrameAnimation anim)
    {
        if (!MayPlay(anim))
            return;
        currentAnimation = anim;
        anim.Reset();
        anim.PrepareReversed();
        BeginPlay(anim);
    }

    // From the given frame back; a rate of 0 is raised to a crawl so the animation still runs.
    public void PlayAnimationReversed(FrameAnimation anim, int frame)
    {
        if (!MayPlay(anim))
            return;
        currentAnimation = anim;
        anim.Reset();
        anim.PrepareReversed();
        anim.SetCurrentFrame(frame + 1);
        if (!(anim.frameRate >= 0.0001f))
            anim.frameRate = 0.0001f;
        frameInterval = 1.0f / anim.frameRate;
        elapsedSinceFrame = frameInterval;
        if (anim.FrameCount > 1)
        {
            if (StepAnimation(0.0f) && !animating)
                StartTimedAnimation();
            return;
        }
        CallBackAsStill(anim);
        StepAnimation(0.0f);
    }

    public override void PlayAnimationReversed(int index)
    {
        FrameAnimation anim = AnimationAt(index);
        if (anim != null)
            PlayAnimationReversed(anim);
    }

    public void PlayAnimationReversed(int index, int frame)
    {
        FrameAnimation anim = AnimationAt(index);
        if (anim != null)
            PlayAnimationReversed(anim, frame);
    }

    public override void PlayAnimationReversed(string name)
    {
        FrameAnimation anim = AnimationNamed(name);
        if (anim == null)
            return;
        anim.PrepareReversed();
        PlayAnimationReversed(anim);
    }

    public void PlayAnimationReversed(string name, int frame)
    {
        FrameAnimation anim = AnimationNamed(name);
        if (anim == null)
            return;
        anim.PrepareReversed();
        PlayAnimationReversed(anim, frame);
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

    public void PlayAnimationUnlessPlaying(FrameAnimation anim)
    {
        if (anim != currentAnimation || !animating)
            PlayAnimation(anim);
    }

    // The sprite shows that frame and stays on it, out of the timer's list.
    // A play that was refused holds no frame of whatever was current before.
    public void ShowAnimationFrame(FrameAnimation anim, int frame)
    {
        if (!MayPlay(anim))
            return;
        PlayAnimation(anim);
        if (animating)
            PauseAnimation();
        SetCurrentFrame(frame);
    }

    public void ShowAnimationFrame(string name, int frame)
    {
        FrameAnimation anim = AnimationNamed(name);
        if (anim != null)
            ShowAnimationFrame(anim, frame);
    }

    public void ShowAnimationFrame(int index, int frame)
    {
        FrameAnimation anim = AnimationAt(index);
        if (anim != null)
            ShowAnimationFrame(anim, frame);
    }

    // Shows the given frame whichever way the current animation runs.
    public void SetCurrentFrame(int frame)
    {
        if (currentAnimation == null)
            return;
        if (!started)
            Start();
        currentAnimation.SetCurrentFrame(frame - currentAnimation.StepDirection);
        elapsedSinceFrame = frameInterval;
        StepAnimation(0.0f);
    }

    const float MaxFramesPerStep = 4096.0f;

    public override bool StepAnimation(float elapsed)
    {
        FrameAnimation anim = currentAnimation;
        if (anim == null)
            return false;
        elapsedSinceFrame += elapsed > 0.0f ? elapsed : 0.0f;
        pendingFrames = elapsedSinceFrame / frameInterval;
        // A huge rate or a long stall would have the loop below take frames one at a time for ever (past
        // 2^24 taking one away changes nothing): a step takes at most so many, the rest is dropped.
        if (pendingFrames > MaxFramesPerStep)
        {
            pendingFrames = MaxFramesPerStep;
            elapsedSinceFrame = MaxFramesPerStep * frameInterval;
        }
        if (pendingFrames < 1.0f)
        {
            if (blendFrames)
                ApplyColor(new Color(1.0f, 1.0f, 1.0f, 1.0f - pendingFrames));
            return true;
        }
        while (pendingFrames >= 1.0f)
        {
            if (anim.GetNextFrame(ref frameInfo))
            {
                pendingFrames -= 1.0f;
                elapsedSinceFrame -= frameInterval;
                continue;
            }
            return FinishAnimation(anim);
        }
        if (blendFrames)
            ShowComingFrame(anim);
        uvRect = frameInfo.uvRectangle;
        ApplyFrameInset();
        if (autoResize || pixelPerfect)
            ResizeFromFrame();
        else if (anchor == AnchorMode.FrameOffsets)
            SetSize(width, height);
        return true;
    }

    // ApplyPixelInset once a frame: without an inset there is nothing to take off the rectangle, so the
    // coordinates go straight to the quad.
    void ApplyFrameInset()
    {
        if (pixelInset.x != 0.0f || pixelInset.y != 0.0f)
        {
            ApplyPixelInset();
            return;
        }
        uvInset = new Vector2(0.0f, 0.0f);
        uvInsetSizeDelta = uvInset;
        UpdateUVs();
    }

    // The coming frame into the second texture coordinates, faded in by the colour's alpha.
    void ShowComingFrame(FrameAnimation anim)
    {
        anim.PeekNextFrame(ref nextFrameInfo);
        Vector2[] uvs2 = spriteMesh != null ? spriteMesh.UVs2 : null;
        if (uvs2 != null && uvs2.Length >= 4)
        {
            Rect r = nextFrameInfo.uvRectangle;
            uvs2[0] = new Vector2(r.x, r.y + r.height);
            uvs2[1] = new Vector2(r.x, r.y);
            uvs2[2] = new Vector2(r.x + r.width, r.y);
            uvs2[3] = new Vector2(r.x + r.width, r.y + r.height);
        }
        ApplyColor(new Color(1.0f, 1.0f, 1.0f, 1.0f - pendingFrames));
    }

    // The end action of an animation that ran out; the completion callback is called once whatever it is.
    bool FinishAnimation(FrameAnimation anim)
    {
        if (blendFrames)
            ApplyColor(Color.white);
        switch (anim.endAction)
        {
            case AnimationEndAction.KeepLastFrame:
                PauseAnimation();
                // A play from one past the last frame ends at once: the frame it stands on is shown, not the
                // one shown before.
                if (anim.CurrentFrame >= 0 && anim.CurrentFrame < anim.FrameCount)
                    frameInfo = anim.frames[anim.CurrentFrame];
                uvRect = frameInfo.uvRectangle;
                ApplyPixelInset();
                if (autoResize || pixelPerfect)
                    ResizeFromFrame();
                break;
            case AnimationEndAction.ShowStaticFrame:
                RevertToStaticFrame();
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
                gameObject.active = false;
                break;
            case AnimationEndAction.DestroyObject:
                if (animCompleteCallback != null)
                    animCompleteCallback(this);
                OnDestroy();
                Destroy(gameObject);
                return false;
        }
        if (animCompleteCallback != null)
            animCompleteCallback(this);
        if (!animating)
            currentAnimation = null;
        return false;
    }

    public override void CopyFrom(SpriteRoot s)
    {
        base.CopyFrom(s);
        SpriteControl other = s as SpriteControl;
        if (other == null)
            return;
        if (other.spriteMesh == null)
        {
            AnimationDefinition[] own = AnimationDefinitions;
            if (own != null && own.Length > 0)
                animations = BuildAnimations(other.AnimationDefinitions);
        }
        else if (other.AnimationCount > 0)
        {
            // A clone starts with no list position; it takes its place in this list, so plays by index
            // still recognise it.
            animations = new FrameAnimation[other.AnimationCount];
            for (int i = 0; i < animations.Length; ++i)
            {
                animations[i] = other.animations[i] != null ? other.animations[i].Clone() : new FrameAnimation();
                animations[i].index = i;
            }
        }
    }

    // The base copy only, then deep copies of the other's definitions and animations built from them.
    public virtual void CopyAll(SpriteRoot s)
    {
        base.CopyFrom(s);
        SpriteControl other = s as SpriteControl;
        if (other == null)
            return;
        AnimationDefinition[] from = other.AnimationDefinitions ?? EmptyArrays<AnimationDefinition>.Value;
        var copies = new AnimationDefinition[from.Length];
        for (int i = 0; i < from.Length; ++i)
        {
            copies[i] = new AnimationDefinition();
            copies[i].Copy(from[i]);
        }
        AnimationDefinitions = copies;
        animations = BuildAnimations(copies);
        atlasFlag = other.atlasFlag;
    }

    public void ConfigureSize(float w, float h)
    {
        ConfigureSize(w, h, spriteMesh != null ? spriteMesh.Material : null);
    }

    public void ConfigureSize(float w, float h, Material material)
    {
        width = w;
        height = h;
        if (!managed)
        {
            StandaloneSpriteMesh own = spriteMesh as StandaloneSpriteMesh;
            if (own != null)
                own.SetMaterial(material);
        }
        Init();
    }

    public virtual SpriteFrameRecord GetDefaultFrameRecord()
    {
        AnimationDefinition[] definitions = AnimationDefinitions;
        AnimationDefinition first = definitions != null && definitions.Length > 0 ? definitions[0] : null;
        if (first == null || first.frameRecords == null || first.frameRecords.Length == 0)
            return null;
        return first.frameRecords[0];
    }

    public virtual AnimationDefinition GetDefaultDefinition()
    {
        AnimationDefinition[] definitions = AnimationDefinitions;
        return definitions != null && definitions.Length > 0 ? definitions[0] : null;
    }

    // Atlas-tool support.

    public virtual bool IsComposite()
    {
        return false;
    }

    public virtual Material GetAtlasMaterial(out string errorText)
    {
        errorText = name + KitNames.AtlasNoMaterialSuffix;
        if (managed)
        {
            if (meshBuilder == null)
            {
                errorText = name + KitNames.AtlasNoBuilderSuffix;
                return null;
            }
            Renderer shared = meshBuilder.renderer;
            return shared != null ? shared.sharedMaterial : null;
        }
        if (spriteMesh != null)
            return spriteMesh.Material;
        Renderer own = renderer;
        return own != null ? own.sharedMaterial : null;
    }

    public virtual bool AtlasFlag
    {
        get { return atlasFlag; }
        set { atlasFlag = value; }
    }

    public Texture2D[] SourceTextures
    {
        get { return sourceTextures; }
    }

    public SpriteFrameRecord[] SourceFrameRecords
    {
        get { return sourceFrameRecords; }
    }

    public virtual void GatherSourceTextures(Func<string, string> guidToPath, Func<string, string> pathToGuid,
                                             Func<string, Texture2D> loadTexture)
    {
        var textures = new List<Texture2D>();
        var records = new List<SpriteFrameRecord>();
        GatherDefinitions(AnimationDefinitions, false, guidToPath, pathToGuid, loadTexture, textures, records);
        sourceTextures = textures.ToArray();
        sourceFrameRecords = records.ToArray();
    }

    static string Call(Func<string, string> convert, string value)
    {
        return convert != null ? convert(value) : null;
    }

    static Texture2D Load(Func<string, Texture2D> loadTexture, string path)
    {
        return loadTexture != null ? loadTexture(path) : null;
    }

    // Each definition's frames with their textures. Definitions still in the identifier form are moved to
    // paths: the looked-up paths are kept and the identifiers dropped, so the frame records that match the
    // paths one to one survive later validations.
    protected static void GatherDefinitions(AnimationDefinition[] definitions, bool skipEmptyPaths,
                                            Func<string, string> guidToPath, Func<string, string> pathToGuid,
                                            Func<string, Texture2D> loadTexture, List<Texture2D> textures,
                                            List<SpriteFrameRecord> records)
    {
        if (definitions == null)
            return;
        foreach (AnimationDefinition definition in definitions)
        {
            if (definition == null)
                continue;
            definition.ValidateArrays();
            if (definition.texturePaths.Length > definition.textureGuids.Length)
            {
                int count = definition.texturePaths.Length;
                definition.textureGuids = new string[count];
                definition.frameRecords = new SpriteFrameRecord[count];
                for (int i = 0; i < count; ++i)
                {
                    definition.frameRecords[i] = new SpriteFrameRecord();
                    string path = definition.texturePaths[i];
                    if (skipEmptyPaths && string.IsNullOrEmpty(path))
                        continue;
                    definition.textureGuids[i] = Call(pathToGuid, path);
                    textures.Add(Load(loadTexture, path));
                    records.Add(definition.frameRecords[i]);
                }
                continue;
            }
            int guids = definition.textureGuids.Length;
            // One record a frame: those there are kept, missing ones made from defaults.
            if (definition.frameRecords.Length != guids)
            {
                var matched = new SpriteFrameRecord[guids];
                for (int i = 0; i < guids; ++i)
                    matched[i] = i < definition.frameRecords.Length && definition.frameRecords[i] != null
                                     ? definition.frameRecords[i]
                                     : new SpriteFrameRecord();
                definition.frameRecords = matched;
            }
            var paths = new string[guids];
            for (int i = 0; i < guids; ++i)
            {
                paths[i] = Call(guidToPath, definition.textureGuids[i]);
                if (skipEmptyPaths && string.IsNullOrEmpty(paths[i]))
                    continue;
                textures.Add(Load(loadTexture, paths[i]));
                records.Add(definition.frameRecords[i]);
            }
            if (guids > 0)
            {
                definition.texturePaths = paths;
                definition.textureGuids = EmptyArrays<string>.Value;
            }
        }
    }

    public virtual void SetTextureRectangle(Rect rectangle)
    {
        SetUVs(rectangle);
    }

    public virtual GameObject GetGameObject()
    {
        return gameObject;
    }

    public virtual GameObject GetOwnerGameObject()
    {
        return gameObject;
    }

    public new virtual AnchorMode GetAnchor()
    {
        return anchor;
    }

    public new virtual Color GetColor()
    {
        return color;
    }

    public new virtual void SetColor(Color c)
    {
        base.SetColor(c);
    }

    public override Vector2 GetDefaultPixelSize(Func<string, string> guidToPath, Func<string, Texture2D> loadTexture)
    {
        AnimationDefinition definition = GetDefaultDefinition();
        if (definition == null || definition.textureGuids == null || definition.textureGuids.Length == 0)
            return Vector2.zero;
        SpriteFrameRecord record = GetDefaultFrameRecord();
        if (record == null)
        {
            Debug.LogWarning(KitNames.ControlNoFramePrefix + name + KitNames.ControlNoFrameSuffix);
            return Vector2.zero;
        }
        Texture2D texture = Load(loadTexture, Call(guidToPath, definition.textureGuids[0]));
        if (texture != null)
            return HalfSizeOver(texture, record.sizeFactor);
        Material material = spriteMesh != null ? spriteMesh.Material : null;
        Texture shown = material != null ? material.GetTexture(KitNames.MainTextureProperty) : null;
        if (shown == null)
            return Vector2.zero;
        return new Vector2(record.uvRectangle.width * shown.width, record.uvRectangle.height * shown.height);
    }

    protected static Vector2 HalfSizeOver(Texture2D texture, Vector2 sizeFactor)
    {
        return new Vector2(texture.width / (2.0f * sizeFactor.x), texture.height / (2.0f * sizeFactor.y));
    }
}
