using HalvoEngine;

// The serving scene's controller. Only the count of finished rounds lives here so far; the floor's menu
// and the round-counter query read it.
public class EatingGameController : MonoBehaviour
{
    // Times the serving scene has been left in this run; never reset.
    public static int roundsPlayed;
}
