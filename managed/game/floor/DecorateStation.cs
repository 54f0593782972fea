using HalvoEngine;

// The floor object that leads to the mini-game of game type 5, which no customer gets.
public class DecorateStation : MonoBehaviour
{
}
