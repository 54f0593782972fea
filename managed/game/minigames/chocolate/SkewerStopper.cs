using HalvoEngine;

// Marks the stopper at a skewer's lower end: a piece that touches it rests there.
public class SkewerStopper : MonoBehaviour
{
}
