using System;
using System.Collections.Generic;
using HalvoEngine;

// The sprite control scenes carry: its own animation definitions and one static frame, shown whenever no
// animation is current.
public class CompositeSpriteControl : SpriteControl
{
    public string staticTexturePath = "";
    public string staticTextureGuid = "";
    public SpriteFrameRecord staticFrameRecord = new SpriteFrameRecord();
    public AnimationDefinition[] definitions;
    protected internal SPRITE_FRAME staticFrame;

    public override AnimationDefinition[] AnimationDefinitions
    {
        get
        {
            if (definitions == null)
                definitions = EmptyArrays<AnimationDefinition>.Value;
            return definitions;
        }
        set { definitions = value; }
    }

    public static CompositeSpriteControl Create(string name, Vector3 position)
    {
        var holder = new GameObject(name);
        holder.transform.position = position;
        return holder.AddComponent<CompositeSpriteControl>();
    }

    public static CompositeSpriteControl Create(string name, Vector3 position, Quaternion rotation)
    {
        var holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<CompositeSpriteControl>();
    }

    public void AddAnimation(FrameAnimation anim)
    {
        FrameAnimation[] old = animations ?? EmptyArrays<FrameAnimation>.Value;
        var joined = new FrameAnimation[old.Length + 1];
        Array.Copy(old, joined, old.Length);
        joined[old.Length] = anim;
        animations = joined;
    }

    public override bool IsComposite()
    {
        return true;
    }

    public override SpriteFrameRecord GetDefaultFrameRecord()
    {
        return staticFrameRecord;
    }

    public override AnimationDefinition GetDefaultDefinition()
    {
        AnimationDefinition[] all = AnimationDefinitions;
        if (initialAnimation < 0 || initialAnimation >= all.Length)
            return null;
        return all[initialAnimation];
    }

    // A scene may store no record at all: the defaults stand in for it.
    SPRITE_FRAME StoredStaticFrame()
    {
        return (staticFrameRecord ?? new SpriteFrameRecord()).ToFrame();
    }

    public override void Awake()
    {
        if (definitions == null)
            definitions = EmptyArrays<AnimationDefinition>.Value;
        staticFrame = StoredStaticFrame();
        base.Awake();
        Init();
    }

    public override void Start()
    {
        if (started)
            return;
        base.Start();
        if (playOnStart && initialAnimation < animations.Length && Application.isPlaying)
            PlayAnimation(initialAnimation);
    }

    public override void InitUVs()
    {
        frameInfo = staticFrame;
        uvRect = staticFrame.uvRectangle;
    }

    public override void CopyFrom(SpriteRoot s)
    {
        base.CopyFrom(s);
        CompositeSpriteControl other = s as CompositeSpriteControl;
        if (other == null)
            return;
        // A source that has not started has not converted its record yet.
        staticFrame = other.started ? other.staticFrame : other.StoredStaticFrame();
        if (currentAnimation == null)
        {
            frameInfo = staticFrame;
            uvRect = staticFrame.uvRectangle;
            if (autoResize || pixelPerfect)
                ResizeFromFrame();
            else
                SetSize(other.width, other.height);
        }
        else if (currentAnimation.index == -1)
        {
            PlayAnimation(currentAnimation);
        }
        else
        {
            PlayAnimationByIndex(currentAnimation.index);
        }
        ApplyPixelInset();
    }

    public override Vector2 GetDefaultPixelSize(Func<string, string> guidToPath, Func<string, Texture2D> loadTexture)
    {
        if (string.IsNullOrEmpty(staticTextureGuid) || guidToPath == null || loadTexture == null)
            return Vector2.zero;
        Texture2D texture = loadTexture(guidToPath(staticTextureGuid));
        if (texture == null)
            return Vector2.zero;
        return HalfSizeOver(texture, (staticFrameRecord ?? new SpriteFrameRecord()).sizeFactor);
    }

    public override void GatherSourceTextures(Func<string, string> guidToPath, Func<string, string> pathToGuid,
                                              Func<string, Texture2D> loadTexture)
    {
        var textures = new List<Texture2D>();
        var records = new List<SpriteFrameRecord>();
        GatherDefinitions(AnimationDefinitions, true, guidToPath, pathToGuid, loadTexture, textures, records);
        if (staticTextureGuid == null || staticTextureGuid.Length < 2)
            staticTextureGuid = pathToGuid != null ? pathToGuid(staticTexturePath) : staticTextureGuid;
        else
            staticTexturePath = guidToPath != null ? guidToPath(staticTextureGuid) : staticTexturePath;
        if (staticFrameRecord == null)
            staticFrameRecord = new SpriteFrameRecord();
        textures.Add(loadTexture != null ? loadTexture(staticTexturePath) : null);
        records.Add(staticFrameRecord);
        sourceTextures = textures.ToArray();
        sourceFrameRecords = records.ToArray();
    }
}
