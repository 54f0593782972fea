using HalvoEngine;

// A mesh sprite that plays clips of its library: a clock in frames advances with the scaled frame time, the
// clip's wrap mode maps it to a frame, and each frame is shown by switching collection and sprite, so one
// clip may draw from several collections.
public class AnimatedSprite2D : MeshSprite2D
{
    public SpriteClipLibrary2D library;
    public SpriteAnimationClip2D currentClip;
    public AnimationCompleteHandler2D completeHandler;
    public AnimationFrameEventHandler2D frameEventHandler;
    public int clipId;
    public bool playAutomatically;
    public bool paused;
    public bool forceBoxCollider;
    public float clipTime;
    public int previousFrame = -1;

    // While set, no animated sprite advances.
    public static bool globalPause;

    public void Play(int id, float startTime)
    {
        clipId = id;
        SpriteAnimationClip2D clip = library != null && id >= 0 && id < library.Count ? library.clips[id] : null;
        if (clip == null)
        {
            // Stopped before the handler hears of it, so a handler that plays another clip keeps it.
            currentClip = null;
            Complete();
            return;
        }
        string fault = clip.Unplayable();
        if (fault != null)
        {
            Debug.LogError(string.Format(KitNames.RefusedClip, name, id, clip.name, fault));
            currentClip = null;
            Complete();
            return;
        }
        currentClip = clip;
        int n = clip.frames.Length;
        float rate = clip.framesPerSecond;
        switch (clip.wrapMode)
        {
            case ClipWrapMode2D.FirstFrameOnly:
                ShowDirectly(clip, 0);
                currentClip = null;
                return;
            case ClipWrapMode2D.OneRandomFrame:
            case ClipWrapMode2D.RepeatFromRandom:
            {
                // Never the last frame, as the engine's integer range excludes its top.
                int f = Random.Range(0, n - 1);
                // The clock counts frames.
                clipTime = f;
                ShowDirectly(clip, f);
                if (clip.wrapMode == ClipWrapMode2D.OneRandomFrame)
                {
                    currentClip = null;
                    previousFrame = -1;
                }
                return;
            }
            default:
                clipTime = startTime * rate;
                previousFrame = -1;
                // Just before the end, so the last frame still shows once.
                if (clip.wrapMode == ClipWrapMode2D.PlayOnce && clipTime >= n)
                    clipTime = n - 0.1f;
                return;
        }
    }

    public void Play(int id)
    {
        Play(id, 0.0f);
    }

    public void Play()
    {
        Play(clipId, 0.0f);
    }

    public void Play(float startTime)
    {
        Play(clipId, startTime);
    }

    public void Play(string clipName)
    {
        Play(FindClipIndex(clipName), 0.0f);
    }

    public void Play(string clipName, float startTime)
    {
        Play(FindClipIndex(clipName), startTime);
    }

    public void PlayStartingAtFrame(int id, int frame)
    {
        SpriteAnimationClip2D clip = library != null && id >= 0 && id < library.Count ? library.clips[id] : null;
        if (clip == null)
        {
            // There is no rate to turn the frame into a start time: refuse as Play refuses a bad id.
            Debug.LogError(string.Format(KitNames.MissingClip, name, id, frame));
            clipId = id;
            currentClip = null;
            Complete();
            return;
        }
        Play(id, frame / clip.framesPerSecond);
    }

    public void PlayStartingAtFrame(int frame)
    {
        PlayStartingAtFrame(clipId, frame);
    }

    public void PlayStartingAtFrame(string clipName, int frame)
    {
        PlayStartingAtFrame(FindClipIndex(clipName), frame);
    }

    public int FindClipIndex(string clipName)
    {
        return library != null ? library.FindClipIndex(clipName) : -1;
    }

    public void Stop()
    {
        currentClip = null;
    }

    public bool IsPlaying
    {
        get { return currentClip != null; }
    }

    public SpriteAnimationClip2D CurrentClip
    {
        get { return currentClip; }
    }

    // 0 while stopped, and for a clip whose clock does not run.
    public float ElapsedClipSeconds
    {
        get
        {
            if (currentClip == null || currentClip.framesPerSecond == 0.0f)
                return 0.0f;
            return clipTime / currentClip.framesPerSecond;
        }
    }

    public void Pause()
    {
        paused = true;
    }

    public void Resume()
    {
        paused = false;
    }

    public void SetFrame(int frame)
    {
        if (currentClip == null || frame < 0)
            return;
        int n = currentClip.FrameCount;
        if (n > 0)
            ShowFrame(frame % n);
    }

    public override bool NeedsBoxCollider()
    {
        return forceBoxCollider;
    }

    public override void Start()
    {
        base.Start();
        if (playAutomatically)
            Play(clipId);
    }

    public void Update()
    {
        SpriteAnimationClip2D clip = currentClip;
        if (globalPause || paused || clip == null || clip.frames == null)
            return;
        clipTime += Time.deltaTime * clip.framesPerSecond;
        int f = clip.FrameAt(SpriteAnimationClip2D.WholeFrames(clipTime));
        if (f >= 0)
        {
            ShowFrame(f);
        }
        else if (f == SpriteAnimationClip2D.Completed)
        {
            currentClip = null;
            Complete();
        }
    }

    void ShowFrame(int f)
    {
        if (f == previousFrame)
            return;
        SpriteAnimationFrame2D frame = currentClip.frames[f];
        if (frame == null)
            return;
        SwitchCollection(frame.collection, frame.spriteId);
        if (frame.raisesEvent && frameEventHandler != null)
            frameEventHandler(this, currentClip, frame, f);
        previousFrame = f;
    }

    // A one-shot show outside the frame step; the event names frame index 0 whichever frame it is.
    void ShowDirectly(SpriteAnimationClip2D clip, int f)
    {
        SpriteAnimationFrame2D frame = clip.frames[f];
        SwitchCollection(frame.collection, frame.spriteId);
        if (frame.raisesEvent && frameEventHandler != null)
            frameEventHandler(this, clip, frame, 0);
    }

    void Complete()
    {
        previousFrame = -1;
        if (completeHandler != null)
            completeHandler(this, clipId);
    }
}
