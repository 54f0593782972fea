using System;

// A named list of frames with a rate and a wrap mode. The clock that plays it counts frames.
[Serializable]
public class SpriteAnimationClip2D
{
    // FrameAt's answers that are not a frame index.
    public const int Completed = -1;
    public const int NoFrame = -2;

    public string name = KitNames.DefaultClipName;
    public SpriteAnimationFrame2D[] frames;
    public float framesPerSecond = 30.0f;
    public int loopStartFrame;
    public ClipWrapMode2D wrapMode = ClipWrapMode2D.Repeat;

    public int FrameCount
    {
        get { return frames != null ? frames.Length : 0; }
    }

    // Why the clip cannot be played, or null when it can: each of these would divide by zero or index
    // outside the frames once the clock runs.
    public string Unplayable()
    {
        if (frames == null)
            return KitNames.ClipWithoutFrames;
        int count = frames.Length;
        if (count == 0)
            return KitNames.ClipWithoutFrames;
        for (int i = 0; i < count; ++i)
        {
            if (frames[i] == null)
                return KitNames.ClipWithMissingFrame;
        }
        if (wrapMode == ClipWrapMode2D.BackAndForth && count < 2)
            return KitNames.ClipBackAndForthTooShort;
        if (wrapMode == ClipWrapMode2D.RepeatTail && (loopStartFrame < 0 || loopStartFrame >= count))
            return KitNames.ClipLoopStartOutside;
        return null;
    }

    // Whole frames on a clock in frames, truncated toward zero; saturated so a clock past the integer
    // range (or not a number) never turns negative.
    public static int WholeFrames(float clock)
    {
        if (!(clock > -2147483648.0f))
            return clock < 0.0f ? int.MinValue : 0;
        if (clock >= 2147483647.0f)
            return int.MaxValue;
        return (int)clock;
    }

    // The frame to show for t whole frames on the clock: an index, Completed once a PlayOnce clip has run
    // out, or NoFrame for the modes that do not advance and for a clip edited into one that cannot play.
    public int FrameAt(int t)
    {
        // A clock still below zero (a negative start) waits on the first frame.
        if (t < 0)
            t = 0;
        int n = frames != null ? frames.Length : 0;
        if (n == 0)
            return NoFrame;
        switch (wrapMode)
        {
            case ClipWrapMode2D.Repeat:
            case ClipWrapMode2D.RepeatFromRandom:
                return t % n;
            case ClipWrapMode2D.RepeatTail:
            {
                int s = loopStartFrame;
                if (s < 0 || s >= n)
                    return NoFrame;
                return t >= s ? s + (t - s) % (n - s) : t;
            }
            case ClipWrapMode2D.PlayOnce:
                return t >= n ? Completed : t;
            case ClipWrapMode2D.BackAndForth:
            {
                if (n < 2)
                    return NoFrame;
                int period = 2 * n - 2;
                t %= period;
                return t >= n ? period - t : t;
            }
            default:
                return NoFrame;
        }
    }
}
