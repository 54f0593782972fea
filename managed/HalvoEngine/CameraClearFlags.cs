namespace HalvoEngine
{
    // What a camera clears before it draws; crosses as a 32-bit integer.
    public enum CameraClearFlags
    {
        Skybox = 1,
        Color = 2,
        SolidColor = 2,
        Depth = 3,
        Nothing = 4
    }
}
