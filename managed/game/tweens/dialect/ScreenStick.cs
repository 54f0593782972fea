using System.Runtime.CompilerServices;
using HalvoEngine;

// An on-screen stick: touches on a screen-space picture give a two-axis value in -1..1 and a tap count.
// A touch pad is a touch area without a moving picture. One finger drives one stick at a time.
public class ScreenStick : MonoBehaviour
{
    const float HeldAlpha = 0.15f;
    const float RestingAlpha = 0.025f;

    public GUITexture stickTexture;
    public StickLimits limits;
    public bool isTouchPad;
    public Rect touchZone;
    public Vector2 deadZone;
    public bool rescaleOutsideDeadZone;
    public Vector2 position;
    public int tapCount;
    public int fingerId;
    public float tapWindowLeft;
    public Vector2 fingerDownPosition;
    public float fingerDownTime;
    public Rect homeRect;
    public Vector2 halfSize;
    public Vector2 homeCenter;

    static ScreenStick[] allSticks;
    static bool sticksListed;
    static float tapWindow;
    // The frame's touches, read once for every stick: the touch table holds still within a frame.
    static Touch[] frameTouches;
    static int frameTouchCount;
    static int touchesFrame;

    static ScreenStick()
    {
        tapWindow = 0.3f;
        frameTouches = new Touch[8];
        frameTouchCount = 0;
        touchesFrame = -1;
    }

    public ScreenStick()
    {
        limits = new StickLimits();
        deadZone = new Vector2(0.0f, 0.0f);
        position = new Vector2(0.0f, 0.0f);
        tapCount = 0;
        fingerId = -1;
        tapWindowLeft = 0.0f;
        fingerDownPosition = new Vector2(0.0f, 0.0f);
        fingerDownTime = 0.0f;
    }

    public virtual void Main()
    {
    }

    public virtual void Update()
    {
        if (!sticksListed)
            ListSticks();
        if (tapWindowLeft > 0.0f)
            tapWindowLeft = (float)((double)tapWindowLeft - Time.deltaTime);
        else
            tapCount = 0;
        int count = ReadFrameTouches();
        if (count == 0)
        {
            ResetStick();
        }
        else
        {
            // Each touch by reference: a copy of the touch per stick and touch cost more than following it.
            Touch[] touches = frameTouches;
            for (int i = 0; i < count; ++i)
                FollowTouch(ref touches[i]);
        }
        if (!isTouchPad)
        {
            Rect inset = stickTexture.pixelInset;
            position.x = halfSize.x != 0.0f ? (float)(((double)inset.x + halfSize.x - homeCenter.x) / halfSize.x) : 0.0f;
            position.y = halfSize.y != 0.0f ? (float)(((double)inset.y + halfSize.y - homeCenter.y) / halfSize.y) : 0.0f;
        }
        position.x = ApplyDeadZone(position.x, deadZone.x);
        position.y = ApplyDeadZone(position.y, deadZone.y);
    }

    // The frame's touch count; the touches are in frameTouches. A new listing of the sticks reads them
    // afresh, so a restarted frame count never hands out another run's touches.
    int ReadFrameTouches()
    {
        int frame = Time.frameCount;
        if (frame == touchesFrame)
            return frameTouchCount;
        int count = Input.touchCount;
        if (count > frameTouches.Length)
            frameTouches = new Touch[count];
        for (int i = 0; i < count; ++i)
            frameTouches[i] = Input.GetTouch(i);
        frameTouchCount = count;
        touchesFrame = frame;
        return count;
    }

    public virtual void ReleaseIfFinger(int id)
    {
        if (fingerId == id)
            ResetStick();
    }

    public virtual bool IsHeld()
    {
        return fingerId != -1;
    }

    public virtual void ResetStick()
    {
        stickTexture.pixelInset = homeRect;
        fingerId = -1;
        position = new Vector2(0.0f, 0.0f);
        fingerDownPosition = new Vector2(0.0f, 0.0f);
        if (isTouchPad)
            SetAlpha(RestingAlpha);
    }

    public virtual void HideStick()
    {
        gameObject.SetActive(false);
        sticksListed = false;
    }

    public virtual void Start()
    {
        // A new stick joins the list at the next frame of every stick.
        sticksListed = false;
        stickTexture = GetComponent<GUITexture>();
        Rect inset = stickTexture.pixelInset;
        Vector3 place = transform.position;
        homeRect = new Rect((float)((double)inset.x + (double)place.x * Screen.width),
                            (float)((double)inset.y + (double)place.y * Screen.height), inset.width, inset.height);
        place.x = 0.0f;
        transform.position = place;
        place.y = 0.0f;
        transform.position = place;
        if (!isTouchPad)
        {
            halfSize = new Vector2(homeRect.width * 0.5f, homeRect.height * 0.5f);
            homeCenter = new Vector2(homeRect.x + halfSize.x, homeRect.y + halfSize.y);
            limits.min = new Vector2(homeRect.x - halfSize.x, homeRect.y - halfSize.y);
            limits.max = new Vector2(homeRect.x + halfSize.x, homeRect.y + halfSize.y);
        }
        else if (stickTexture.texture != null)
        {
            touchZone = homeRect;
        }
    }

    // A destroyed stick must leave the list, or the others would call it.
    public virtual void OnDestroy()
    {
        sticksListed = false;
    }

    void ListSticks()
    {
        Object[] found = FindObjectsOfType(typeof(ScreenStick));
        allSticks = new ScreenStick[found.Length];
        for (int i = 0; i < found.Length; ++i)
            allSticks[i] = (ScreenStick)found[i];
        sticksListed = true;
        touchesFrame = -1;
    }

    // This and the helpers below are no operations of the stick: called directly, not through virtual slots.
    void FollowTouch(ref Touch touch)
    {
        Vector2 at = touch.position;
        // The finger this stick holds needs no hit test: it stays latched wherever it goes.
        if (touch.touchId != fingerId && (isTouchPad ? touchZone.Contains(at) : HitsPicture(at.x, at.y)))
        {
            if (isTouchPad)
            {
                SetAlpha(HeldAlpha);
                fingerDownPosition = at;
                fingerDownTime = Time.time;
            }
            fingerId = touch.touchId;
            if (tapWindowLeft > 0.0f)
            {
                tapCount += 1;
            }
            else
            {
                tapCount = 1;
                tapWindowLeft = tapWindow;
            }
            ScreenStick[] sticks = allSticks;
            for (int i = 0; i < sticks.Length; ++i)
            {
                ScreenStick other = sticks[i];
                // Compared by reference first: the engine's null test is a native call.
                if ((object)other != (object)this && other != null)
                    other.ReleaseIfFinger(fingerId);
            }
        }
        if (touch.touchId != fingerId)
            return;
        if (touch.tapCount > tapCount)
            tapCount = touch.tapCount;
        if (isTouchPad)
        {
            position.x = Mathf.Clamp((float)(((double)at.x - fingerDownPosition.x) / (touchZone.width * 0.5)), -1.0f, 1.0f);
            position.y = Mathf.Clamp((float)(((double)at.y - fingerDownPosition.y) / (touchZone.height * 0.5)), -1.0f, 1.0f);
        }
        else
        {
            Rect inset = stickTexture.pixelInset;
            inset.x = Clamp((float)((double)at.x - halfSize.x), limits.min.x, limits.max.x);
            inset.y = Clamp((float)((double)at.y - halfSize.y), limits.min.y, limits.max.y);
            stickTexture.pixelInset = inset;
        }
        if (touch.phase == TouchPhase.Ended || touch.phase == TouchPhase.Canceled)
            ResetStick();
    }

    // The picture's hit test at the touch, the point made field by field: the runtime passes the two
    // vectors of the implicit conversion through memory, which cost more per touch than the test itself.
    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    bool HitsPicture(float x, float y)
    {
        Vector3 point;
        point.x = x;
        point.y = y;
        point.z = 0.0f;
        return stickTexture.HitTest(point);
    }

    // Mathf.Clamp, taken into the caller: the runtime does not inline that call on its own.
    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    static float Clamp(float value, float min, float max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }

    void SetAlpha(float alpha)
    {
        Color color = stickTexture.color;
        color.a = alpha;
        stickTexture.color = color;
    }

    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    float ApplyDeadZone(float value, float zone)
    {
        float size = value < 0.0f ? -value : value;
        if (size < zone)
            return 0.0f;
        if (!rescaleOutsideDeadZone)
            return value;
        float sign = value >= 0.0f ? 1.0f : -1.0f;
        return (float)(sign * ((double)size - zone) / (1.0 - zone));
    }
}
