// The point of a pixel-sized nine-slice sprite that lies at its object's origin.
public enum SliceAnchor2D
{
    LowerLeft = 0,
    LowerMiddle = 1,
    LowerRight = 2,
    MiddleLeft = 3,
    Middle = 4,
    MiddleRight = 5,
    UpperLeft = 6,
    UpperMiddle = 7,
    UpperRight = 8
}
