namespace HalvoEngine
{
    // The screen manager's numbers; AutoRotation is only ever asked for, never the current orientation.
    public enum ScreenOrientation
    {
        Unknown = 0,
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeLeft = 3,
        LandscapeRight = 4,
        AutoRotation = 5,
    }
}
