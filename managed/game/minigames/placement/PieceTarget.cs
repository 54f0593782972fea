using HalvoEngine;

// Where the piece goes: it takes a piece released strictly inside its collider's x and y range and then
// shows the frame the piece asks for.
public class PieceTarget : MonoBehaviour
{
    public bool filled;

    public bool Accepts(Vector3 point)
    {
        Collider area = collider;
        if (area == null)
            return false;
        Bounds bounds = area.bounds;
        Vector3 min = bounds.min;
        Vector3 max = bounds.max;
        if (!(min.x < point.x && point.x < max.x && min.y < point.y && point.y < max.y))
            return false;
        filled = true;
        return true;
    }

    public void ShowFrame(int frame)
    {
        SpriteControl look = GetComponent<SpriteControl>();
        if (look != null)
            look.PlayAnimationAt(0, frame);
    }

    public bool IsFilled()
    {
        return filled;
    }
}
