using System;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Screens
{
    public static class WallClockTime
    {
        [Case]
        static void NowIsTheLocalNow()
        {
            DateTime before = DateTime.Now;
            DateTime now = WallClock.now;
            DateTime after = DateTime.Now;
            Check.Equal(DateTimeKind.Local, now.Kind, "kind");
            Check.That(now >= before.AddSeconds(-1) && now <= after.AddSeconds(1),
                       "within a second of the class library's now: " + now.ToString("o") + " against " + before.ToString("o"));
        }
    }
}
