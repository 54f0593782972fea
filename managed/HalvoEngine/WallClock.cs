using System;

namespace HalvoEngine
{
    // The device's local date and time, for what a player reads as a clock (not the frame clock).
    public static class WallClock
    {
        public static DateTime now { get { return DateTime.Now; } }
    }
}
