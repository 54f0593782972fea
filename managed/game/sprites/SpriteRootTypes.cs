using HalvoEngine;

public enum AnchorMode
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
    FrameOffsets = 9
}

public enum SpritePlane
{
    XY = 0,
    XZ = 1,
    YZ = 2
}

public enum WindingOrder
{
    CounterClockwise = 0,
    Clockwise = 1
}

public delegate void SpriteResizedCallback(float width, float height, SpriteRoot sprite);

// A component that draws or places through a camera.
public interface ICameraUser
{
    void UpdateCamera();
    void SetCamera(Camera camera);
    Camera RenderCamera { get; set; }
}
