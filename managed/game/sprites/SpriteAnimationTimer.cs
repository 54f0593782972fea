using System.Collections;
using HalvoEngine;

// Steps every frame-animated sprite from one coroutine on a hidden object that survives scene loads.
// Real time, not game time, so sprites keep animating while the time scale is 0.
public class SpriteAnimationTimer : MonoBehaviour
{
    static SpriteAnimationTimer instance;
    static ITimedSprite head;
    static ITimedSprite cursor;
    static float speedFactor = 1.0f;
    static float lastTickTime;
    static float tickTime;
    static float tickElapsed;
    static float pauseStartTime;
    static bool paused;
    static ITimedSprite nextInList;
    static bool loopRunning;
    static bool loopIdle = true;

    public static SpriteAnimationTimer Instance
    {
        get
        {
            if (instance == null)
            {
                GameObject holder = new GameObject(KitNames.TimerObjectName);
                instance = holder.AddComponent<SpriteAnimationTimer>();
            }
            return instance;
        }
    }

    public static bool IsLoopRunning
    {
        get { return loopRunning; }
    }

    public static float SpeedFactor
    {
        get { return speedFactor; }
        set { speedFactor = value > 0.0f ? value : 0.0f; }
    }

    // The first listed sprite (null for an empty list).
    public static ITimedSprite Head
    {
        get { return head; }
    }

    public static bool IsPaused
    {
        get { return paused; }
    }

    void Awake()
    {
        instance = this;
        DontDestroyOnLoad(this);
    }

    public void ClearInstance()
    {
        instance = null;
    }

    // Whether the item is linked in: the head, or it has a predecessor.
    static bool IsListed(ITimedSprite item)
    {
        return item == head || item.PreviousTimed != null;
    }

    // An item already listed is left where it is: linking it again would make it its own successor.
    public static void Register(ITimedSprite item)
    {
        if (item == null || IsListed(item))
            return;
        if (head != null)
        {
            item.NextTimed = head;
            head.PreviousTimed = item;
            head = item;
            return;
        }
        head = item;
        Instance.StartLoop();
    }

    public static void Unregister(ITimedSprite item)
    {
        if (item == null)
            return;
        // A step that takes its successor out must not end the tick's walk: the walk goes on after it.
        if (item == nextInList)
            nextInList = item.NextTimed;
        if (item == head)
        {
            head = item.NextTimed;
            if (head != null)
                head.PreviousTimed = null;
        }
        else if (item.NextTimed != null)
        {
            if (item.PreviousTimed != null)
                item.PreviousTimed.NextTimed = item.NextTimed;
            item.NextTimed.PreviousTimed = item.PreviousTimed;
        }
        else if (item.PreviousTimed != null)
        {
            item.PreviousTimed.NextTimed = null;
        }
        item.NextTimed = null;
        item.PreviousTimed = null;
    }

    public void StartLoop()
    {
        if (loopRunning)
            return;
        loopRunning = true;
        StartCoroutine(WaitForIdleThenStartLoop());
    }

    public void SetPaused(bool pause)
    {
        if (pause && !paused)
        {
            pauseStartTime = Time.realtimeSinceStartup;
            paused = true;
        }
        else if (!pause && paused)
        {
            lastTickTime = (float)((double)lastTickTime + ((double)Time.realtimeSinceStartup - pauseStartTime));
            paused = false;
        }
        else
        {
            paused = pause;
        }
    }

    // Waits until no animation loop runs, then starts one: there is never more than one.
    public IEnumerator WaitForIdleThenStartLoop()
    {
        while (!loopIdle)
            yield return null;
        StartCoroutine(AnimationLoop());
    }

    // A pause moves the time base forward by its length, so the first tick after it is negative by about
    // the pause; the sprites clamp negative steps.
    public IEnumerator AnimationLoop()
    {
        lastTickTime = Time.realtimeSinceStartup;
        loopIdle = false;
        while (loopRunning)
        {
            float scale = Time.timeScale;
            if (!paused && scale == 0.0f)
                SetPaused(true);
            else if (paused && scale != 0.0f)
                SetPaused(false);
            yield return null;
            tickTime = Time.realtimeSinceStartup;
            tickElapsed = (float)(((double)tickTime - lastTickTime) * speedFactor);
            lastTickTime = tickTime;
            StepListed(tickElapsed);
        }
        loopIdle = true;
    }

    // One tick's walk: every listed sprite gets the elapsed seconds, newest first. The successor is saved
    // before each step, so a sprite may leave the list from inside its own step.
    internal static void StepListed(float elapsed)
    {
        cursor = head;
        while (cursor != null)
        {
            nextInList = cursor.NextTimed;
            cursor.StepAnimation(elapsed);
            cursor = nextInList;
        }
    }
}
