using HalvoEngine;

// Marks the floor object whose press the floor controller hears of first, alone of its kind; it also
// stands for the mini-game of game type 11.
public class FloorMarkerA : MonoBehaviour
{
}
