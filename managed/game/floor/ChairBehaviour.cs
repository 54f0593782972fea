using HalvoEngine;

// A chair of the floor: its id (also its plate's), its page and whether a customer sits on it.
public class ChairBehaviour : MonoBehaviour
{
    public int id;
    public int page;
    public bool occupied;

    public void SetOccupied(bool value)
    {
        occupied = value;
    }

    public bool IsOccupied()
    {
        return occupied;
    }

    // Where a seated customer's seat anchor goes; the chair itself without a seat-point child.
    public Vector3 SeatPoint()
    {
        Transform point = transform.FindChild(GameNamesFoundations.Children.SeatPoint);
        return point != null ? point.position : transform.position;
    }
}
