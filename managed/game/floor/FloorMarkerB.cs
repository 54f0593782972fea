using HalvoEngine;

// Marks the floor objects whose presses the floor controller hears of as a group (the doors of game
// types 5 and 10 among them).
public class FloorMarkerB : MonoBehaviour
{
}
