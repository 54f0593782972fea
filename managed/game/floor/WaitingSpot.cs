using HalvoEngine;

// A place on the floor where an arrived customer waits for a chair.
public class WaitingSpot : MonoBehaviour
{
    public int id;
    public bool occupied;
}
