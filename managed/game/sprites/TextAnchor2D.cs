// Where a text mesh's origin sits on its text: the row is the value / 3, the column the remainder.
public enum TextAnchor2D
{
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    CenterLeft = 3,
    Center = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8
}
