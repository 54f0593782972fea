namespace HalvoEngine
{
    // When an animation advances: always, while its renderers are seen, or while a box is seen.
    public enum AnimationCullingType
    {
        AlwaysAnimate = 0,
        BasedOnRenderers = 1,
        BasedOnClipBounds = 2,
        BasedOnUserBounds = 3,
    }
}
