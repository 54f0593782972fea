using HalvoEngine;

// What a tween falls back on when its argument table leaves an entry out, and the fixed factors of the
// damped updates. Set once by the static initialiser.
public static class TweenDefaults
{
    public static readonly float duration = 1.0F;
    public static readonly float delay = 0.0F;
    public static readonly PropertyTween.ColorSlot colorSlot = (PropertyTween.ColorSlot)0;
    public static readonly PropertyTween.EaseKind easing = PropertyTween.EaseKind.ExponentialOut;
    public static readonly bool isLocal = false;
    public static readonly bool useRealtime = false;
    // 1 moves and turns along the object's own axes, 0 along the world's.
    public static readonly int space = 1;
    public static readonly Color gizmoColor = new Color(1F, 1F, 1F, 1F);
    public static readonly float dampFactor = 0.05F;
    public static readonly float dampTime = (float)(1.0 * dampFactor);
    public static readonly int fadeDepth = 999999;
    public static readonly float lookAhead = 0.05F;
    public static readonly Vector3 up = new Vector3(0F, 1F, 0F);
}
