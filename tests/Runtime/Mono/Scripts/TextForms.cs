using HalvoEngine;

namespace Game
{
    // A script class outside the fixtures' namespace: its components' text form names it in full.
    public class Mover : MonoBehaviour
    {
    }
}

// A script class in the global namespace: its components' text form names the class alone.
public class GlobalMover : MonoBehaviour
{
}
