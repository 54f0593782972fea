using HalvoEngine;

// What every touch message carries: the dispatcher the ray found (none for empty space or an object
// without one), the finger (0 for the mouse) and where it was, in screen pixels.
public class TouchHitEvent
{
    public InputDispatcher dispatcher;
    public int fingerId;
    public Vector2 screenPosition;
}
