using System;

namespace HalvoEngine
{
    // Thrown by GUI code to leave OnGUI at once without an error.
    public sealed class GUIExitException : Exception
    {
    }
}
