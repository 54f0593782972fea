using HalvoEngine;

namespace HalvoCases.Engine
{
    // A handle class with a field of its own, so a case can tell a handle made anew from the one before.
    public class MarkedHandle : TrackedHandle
    {
        public int mark;
    }
}
