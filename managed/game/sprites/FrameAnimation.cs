using System;
using HalvoEngine;

// What the owning sprite does when an animation runs out.
public enum AnimationEndAction
{
    KeepLastFrame = 0,
    ShowStaticFrame = 1,
    PlayDefaultAnimation = 2,
    HideSprite = 3,
    DeactivateObject = 4,
    DestroyObject = 5
}

// A sprite's frame animation at run time: its frames in playing order and the rules that pick the next
// one. It never reads the clock; the owner turns elapsed time into whole steps.
[Serializable]
public class FrameAnimation
{
    public SPRITE_FRAME[] frames = EmptyArrays<SPRITE_FRAME>.Value;
    public string name;
    protected int currentFrame = -1;
    protected int stepDirection = 1;
    protected int loopsPlayed;
    protected bool playingReversed;
    protected float length;
    public int repeatCount;
    public bool pingPong;
    public float frameRate = 15.0f;
    public int index = -1;
    public AnimationEndAction endAction = AnimationEndAction.KeepLastFrame;

    public FrameAnimation()
    {
    }

    public FrameAnimation(FrameAnimation source)
    {
        if (source == null)
            return;
        SPRITE_FRAME[] from = source.frames ?? EmptyArrays<SPRITE_FRAME>.Value;
        frames = new SPRITE_FRAME[from.Length];
        Array.Copy(from, frames, from.Length);
        name = source.name;
        repeatCount = source.repeatCount;
        pingPong = source.pingPong;
        frameRate = source.frameRate;
        endAction = source.endAction;
        currentFrame = source.currentFrame;
        stepDirection = source.stepDirection;
        loopsPlayed = source.loopsPlayed;
        playingReversed = source.playingReversed;
        length = source.length;
        UpdateLength();
    }

    public virtual FrameAnimation Clone()
    {
        return new FrameAnimation(this);
    }

    public void LoadDefinition(AnimationDefinition definition, int animationIndex)
    {
        if (definition == null || definition.frameRecords == null)
            return;
        SpriteFrameRecord[] records = definition.frameRecords;
        frames = new SPRITE_FRAME[records.Length];
        index = animationIndex;
        name = definition.name;
        repeatCount = definition.repeatCount;
        pingPong = definition.pingPong;
        frameRate = definition.frameRate;
        endAction = definition.endAction;
        for (int i = 0; i < records.Length; ++i)
            frames[i] = records[i] != null ? records[i].ToFrame() : new SPRITE_FRAME(0.0f);
        UpdateLength();
    }

    public void SetFrames(SPRITE_FRAME[] newFrames)
    {
        frames = newFrames ?? EmptyArrays<SPRITE_FRAME>.Value;
        UpdateLength();
    }

    public void AppendFrames(SPRITE_FRAME[] more)
    {
        SPRITE_FRAME[] old = frames ?? EmptyArrays<SPRITE_FRAME>.Value;
        int added = more != null ? more.Length : 0;
        var joined = new SPRITE_FRAME[old.Length + added];
        Array.Copy(old, joined, old.Length);
        if (added > 0)
            Array.Copy(more, 0, joined, old.Length, added);
        frames = joined;
        UpdateLength();
    }

    // Cells of a grid, row by row down the texture; cells past rows x columns stay zeroed.
    public SPRITE_FRAME[] BuildGridFrames(Vector2 start, Vector2 cellSize, int columns, int rows, int totalCells)
    {
        frames = new SPRITE_FRAME[totalCells > 0 ? totalCells : 0];
        int filled = 0;
        for (int r = 0; r < rows && filled < frames.Length; ++r)
        {
            for (int c = 0; c < columns && filled < frames.Length; ++c)
            {
                SPRITE_FRAME frame = new SPRITE_FRAME(0.0f);
                frame.uvRectangle = new Rect(start.x + c * cellSize.x, start.y - r * cellSize.y, cellSize.x, cellSize.y);
                frames[filled++] = frame;
            }
        }
        UpdateLength();
        return frames;
    }

    public SPRITE_FRAME[] BuildWrappedFrames(Vector2 start, Vector2 cellSize, int totalCells)
    {
        frames = new SPRITE_FRAME[totalCells > 0 ? totalCells : 0];
        float x = start.x;
        float y = start.y;
        for (int i = 0; i < frames.Length; ++i)
        {
            if (i > 0)
            {
                x += cellSize.x;
                if (x + cellSize.x > 1.01f)
                {
                    x = 0.0f;
                    y -= cellSize.y;
                }
            }
            SPRITE_FRAME frame = new SPRITE_FRAME(0.0f);
            frame.uvRectangle = new Rect(x, y, cellSize.x, cellSize.y);
            frames[i] = frame;
        }
        UpdateLength();
        return frames;
    }

    public SPRITE_FRAME[] BuildWrappedFrames(Vector2 start, Vector2 cellSize, int columns, int rows, int totalCells)
    {
        return BuildWrappedFrames(start, cellSize, totalCells);
    }

    public void Reset()
    {
        currentFrame = -1;
        stepDirection = 1;
        loopsPlayed = 0;
        playingReversed = false;
    }

    public void PrepareReversed()
    {
        stepDirection = -1;
        currentFrame = FrameCount;
        loopsPlayed = 0;
        playingReversed = true;
    }

    public void SetStepDirection(int direction)
    {
        if (direction < 0)
        {
            stepDirection = -1;
            playingReversed = true;
        }
        else
        {
            stepDirection = 1;
        }
    }

    public int StepDirection
    {
        get { return stepDirection; }
        set { SetStepDirection(value); }
    }

    public int CurrentFrame
    {
        get { return currentFrame; }
    }

    public float Length
    {
        get { return length; }
    }

    public int FrameCount
    {
        get { return frames != null ? frames.Length : 0; }
    }

    public int LoopsPlayed
    {
        get { return loopsPlayed; }
    }

    public bool PlayingReversed
    {
        get { return playingReversed; }
    }

    public void SetCurrentFrame(int frame)
    {
        currentFrame = Mathf.Clamp(frame, -1, FrameCount + 1);
    }

    static int ClampIndex(int value, int count)
    {
        return Mathf.Clamp(value, 0, count - 1);
    }

    public bool GetNextFrame(ref SPRITE_FRAME frame)
    {
        int count = FrameCount;
        if (count == 0)
            return false;
        int next = currentFrame + stepDirection;
        if (next >= 0 && next < count)
        {
            currentFrame = next;
            frame = frames[currentFrame];
            return true;
        }
        if (stepDirection > 0 && pingPong)
        {
            stepDirection = -1;
            currentFrame = ClampIndex(currentFrame - 1, count);
            frame = frames[currentFrame];
            return true;
        }
        if (repeatCount != -1 && repeatCount < loopsPlayed + 1)
            return false;
        ++loopsPlayed;
        if (pingPong)
        {
            stepDirection = -stepDirection;
            currentFrame = ClampIndex(currentFrame + stepDirection, count);
        }
        else
        {
            currentFrame = playingReversed ? count - 1 : 0;
        }
        frame = frames[currentFrame];
        return true;
    }

    // The frame the next step would give, the animation left as it was: a plain GetNextFrame at the end of
    // a pass would count the pass, so a blending sprite that looks ahead would end a loop early.
    public bool PeekNextFrame(ref SPRITE_FRAME frame)
    {
        int keptFrame = currentFrame;
        int keptDirection = stepDirection;
        int keptLoops = loopsPlayed;
        bool keptReversed = playingReversed;
        bool found = GetNextFrame(ref frame);
        currentFrame = keptFrame;
        stepDirection = keptDirection;
        loopsPlayed = keptLoops;
        playingReversed = keptReversed;
        return found;
    }

    public SPRITE_FRAME GetCurrentFrame()
    {
        int count = FrameCount;
        if (count == 0)
            return new SPRITE_FRAME(0.0f);
        return frames[ClampIndex(currentFrame, count)];
    }

    public SPRITE_FRAME GetFrame(int frame)
    {
        return frames[frame];
    }

    public void SetPosition(float position)
    {
        float p = Mathf.Clamp01(position);
        int last = FrameCount - 1;
        if (repeatCount < 1)
        {
            SetPositionInCycle(p);
            return;
        }
        float cycle = 1.0f / (repeatCount + 1);
        loopsPlayed = Mathf.FloorToInt(p / cycle);
        float q = (p - loopsPlayed * cycle) / cycle;
        if (!pingPong)
        {
            currentFrame = (int)(last * q);
        }
        else if (q >= 0.5f)
        {
            currentFrame = last - (int)(last * (q - 0.5f) / 0.5f);
            stepDirection = -1;
        }
        else
        {
            currentFrame = (int)(last * q / 0.5f);
            stepDirection = 1;
        }
    }

    public void SetPositionInCycle(float position)
    {
        currentFrame = (int)((FrameCount - 1) * position);
    }

    public void UpdateLength()
    {
        length = (1.0f / frameRate) * FrameCount;
    }

    public float GetDuration()
    {
        if (repeatCount < 0)
            return -1.0f;
        float pass = pingPong ? length * 2.0f : length;
        return pass + repeatCount * pass;
    }

    public int GetFramesDisplayed()
    {
        if (repeatCount == -1)
            return -1;
        int count = FrameCount;
        int shown = count + repeatCount * count;
        return pingPong ? shown * 2 : shown;
    }
}

// A frame animation cut from a grid of equal cells given in texture pixels.
[Serializable]
public class GridFrameAnimation : FrameAnimation
{
    public Vector2 pixelStart;
    public Vector2 pixelCellSize;
    public int columns;
    public int rows;
    public int totalCells;

    public GridFrameAnimation()
    {
    }

    public GridFrameAnimation(GridFrameAnimation source) : base(source)
    {
        if (source == null)
            return;
        pixelStart = source.pixelStart;
        pixelCellSize = source.pixelCellSize;
        columns = source.columns;
        rows = source.rows;
        totalCells = source.totalCells;
    }

    public override FrameAnimation Clone()
    {
        return new GridFrameAnimation(this);
    }

    public SPRITE_FRAME[] BuildFrames(SpriteRoot sprite)
    {
        if (totalCells < 1 || sprite == null)
            return null;
        Vector2 start = sprite.PixelPointToUVPoint(pixelStart);
        Vector2 cell = sprite.PixelSizeToUVSize(pixelCellSize);
        return BuildGridFrames(start, cell, columns, rows, totalCells);
    }
}

// Grid clips played one after another, with loops, ping-pong and an end action of its own.
[Serializable]
public class FrameAnimationSequence
{
    public string name;
    public GridFrameAnimation[] clips = new GridFrameAnimation[0];
    public int repeatCount;
    public bool pingPong;
    public float frameRate = 15.0f;
    public AnimationEndAction endAction = AnimationEndAction.KeepLastFrame;
    public int index;
    protected int currentClip;
    protected int stepDirection = 1;
    protected int loopsPlayed;
    protected float length;
    protected bool lastStepResult;
    protected int frameCounter = -1;

    public FrameAnimationSequence()
    {
    }

    public FrameAnimationSequence(FrameAnimationSequence source)
    {
        if (source == null)
            return;
        name = source.name;
        repeatCount = source.repeatCount;
        pingPong = source.pingPong;
        frameRate = source.frameRate;
        endAction = source.endAction;
        currentClip = source.currentClip;
        stepDirection = source.stepDirection;
        loopsPlayed = source.loopsPlayed;
        length = source.length;
        GridFrameAnimation[] from = source.clips ?? new GridFrameAnimation[0];
        clips = new GridFrameAnimation[from.Length];
        for (int i = 0; i < from.Length; ++i)
            clips[i] = from[i] != null ? (GridFrameAnimation)from[i].Clone() : new GridFrameAnimation();
        UpdateLength();
    }

    public FrameAnimationSequence Clone()
    {
        return new FrameAnimationSequence(this);
    }

    int ClipCount
    {
        get { return clips != null ? clips.Length : 0; }
    }

    public GridFrameAnimation CurrentClip
    {
        get { return clips[currentClip]; }
    }

    public int StepDirection
    {
        get { return stepDirection; }
        set { stepDirection = value < 0 ? -1 : 1; }
    }

    public int CurrentClipIndex
    {
        get { return currentClip; }
        set { currentClip = value; }
    }

    public int FrameCounter
    {
        get { return frameCounter; }
    }

    public float Length
    {
        get { return length; }
    }

    public GridFrameAnimation[] BuildFrames(SpriteRoot sprite)
    {
        for (int i = 0; i < ClipCount; ++i)
            clips[i].BuildFrames(sprite);
        UpdateLength();
        return clips;
    }

    public void AppendClip(GridFrameAnimation clip)
    {
        var joined = new GridFrameAnimation[ClipCount + 1];
        if (ClipCount > 0)
            Array.Copy(clips, joined, ClipCount);
        joined[joined.Length - 1] = clip;
        clips = joined;
        UpdateLength();
    }

    public void AppendFramesToClip(int clipIndex, SPRITE_FRAME[] frames)
    {
        if (clipIndex < 0 || clipIndex >= ClipCount)
            return;
        clips[clipIndex].AppendFrames(frames);
        UpdateLength();
    }

    public void SetClipFrames(int clipIndex, SPRITE_FRAME[] frames)
    {
        if (clipIndex < 0 || clipIndex >= ClipCount)
            return;
        clips[clipIndex].SetFrames(frames);
        UpdateLength();
    }

    public void Reset()
    {
        currentClip = 0;
        stepDirection = 1;
        loopsPlayed = 0;
        frameCounter = -1;
        for (int i = 0; i < ClipCount; ++i)
            clips[i].Reset();
    }

    public void PrepareReversed()
    {
        for (int i = 0; i < ClipCount; ++i)
            clips[i].PrepareReversed();
        stepDirection = -1;
        frameCounter = GetFramesDisplayed() - 1;
        currentClip = ClipCount - 1;
    }

    public bool GetNextFrame(ref SPRITE_FRAME frame)
    {
        int count = ClipCount;
        if (count == 0)
            return false;
        lastStepResult = clips[currentClip].GetNextFrame(ref frame);
        if (lastStepResult)
        {
            frameCounter += stepDirection;
            return true;
        }
        int next = currentClip + stepDirection;
        if (next >= 0 && next < count)
        {
            currentClip = next;
            clips[currentClip].Reset();
            if (stepDirection < 0)
            {
                clips[currentClip].PrepareReversed();
                clips[currentClip].GetNextFrame(ref frame);
            }
        }
        else if (stepDirection > 0 && pingPong)
        {
            stepDirection = -1;
            currentClip = Mathf.Clamp(currentClip - 1, 0, count - 1);
            clips[currentClip].Reset();
            clips[currentClip].PrepareReversed();
            clips[currentClip].GetNextFrame(ref frame);
        }
        else if (repeatCount != -1 && repeatCount < loopsPlayed + 1)
        {
            return false;
        }
        else
        {
            ++loopsPlayed;
            if (pingPong)
            {
                stepDirection = -stepDirection;
                currentClip = Mathf.Clamp(currentClip + stepDirection, 0, count - 1);
                clips[currentClip].Reset();
                if (stepDirection < 0)
                    clips[currentClip].PrepareReversed();
                clips[currentClip].GetNextFrame(ref frame);
            }
            else
            {
                currentClip = 0;
                frameCounter = -1;
                clips[0].Reset();
            }
        }
        frameCounter += stepDirection;
        clips[currentClip].GetNextFrame(ref frame);
        return true;
    }

    public SPRITE_FRAME GetCurrentFrame()
    {
        if (ClipCount == 0)
            return new SPRITE_FRAME(0.0f);
        return clips[Mathf.Clamp(currentClip, 0, ClipCount - 1)].GetCurrentFrame();
    }

    public int GetFramesDisplayed()
    {
        int total = 0;
        for (int i = 0; i < ClipCount; ++i)
            total += clips[i].GetFramesDisplayed();
        return total;
    }

    public void UpdateLength()
    {
        if (repeatCount < 0)
        {
            length = -1.0f;
            return;
        }
        float sum = 0.0f;
        for (int i = 0; i < ClipCount; ++i)
            sum += clips[i].GetDuration();
        if (pingPong)
            sum *= 2.0f;
        length = sum + repeatCount * sum;
    }

    // Places the sequence at a share of its whole run: the clip whose share of the displayed frames holds
    // the position, at the rest of its share.
    public void SetPosition(float position)
    {
        float p = Mathf.Clamp01(position);
        int count = ClipCount;
        if (count == 0)
            return;
        float q = p;
        if (repeatCount >= 1)
        {
            float cycle = 1.0f / (repeatCount + 1);
            loopsPlayed = Mathf.FloorToInt(p / cycle);
            q = (p - loopsPlayed * cycle) / cycle;
        }
        bool backward = pingPong && q >= 0.5f;
        if (pingPong)
            q = backward ? (q - 0.5f) / 0.5f : q / 0.5f;
        int total = 0;
        for (int i = 0; i < count; ++i)
            total += Mathf.Max(clips[i].FrameCount, 0);
        if (total == 0)
            return;
        float wanted = q * total;
        int passed = 0;
        for (int step = 0; step < count; ++step)
        {
            int i = backward ? count - 1 - step : step;
            int frames = clips[i].FrameCount;
            if (wanted <= passed + frames || step == count - 1)
            {
                currentClip = i;
                stepDirection = backward ? -1 : 1;
                float within = frames > 0 ? Mathf.Clamp01((wanted - passed) / frames) : 0.0f;
                clips[i].SetPositionInCycle(backward ? 1.0f - within : within);
                clips[i].SetStepDirection(stepDirection);
                frameCounter = backward ? total - 1 - (passed + clips[i].CurrentFrame) : passed + clips[i].CurrentFrame;
                return;
            }
            passed += frames;
        }
    }
}
