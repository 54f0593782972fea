using HalvoEngine;

// The floor object that leads to the mini-game of game type 10, which no customer gets; the floor is saved
// first, since that game reads the page the player came from.
public class PlacementStation : MonoBehaviour
{
}
