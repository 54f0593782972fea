using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Screens
{
    public static class ScreenState
    {
        [Case]
        static void SizeAndOrientationAreTheScreenManagers()
        {
            ScreenHost.Open(640, 960);
            Check.Equal(ScreenHost.Width(), Screen.width, "width");
            Check.Equal(ScreenHost.Height(), Screen.height, "height");
            Check.Equal(640, Screen.width, "width of the screen made");
            Check.Equal(ScreenOrientation.Portrait, Screen.orientation, "orientation at start");
            // Whatever size the turn leaves, the script sees the same.
            ScreenHost.SetOrientation(3);
            Check.Equal(ScreenOrientation.LandscapeLeft, Screen.orientation, "after turning");
            Check.Equal(ScreenHost.Width(), Screen.width, "width after turning");
            Check.Equal(ScreenHost.Height(), Screen.height, "height after turning");
            ScreenHost.SetOrientation(4);
            Check.Equal(ScreenOrientation.LandscapeRight, Screen.orientation, "after turning the other way");
            ScreenHost.Close();
        }

        struct Step
        {
            public bool left;
            public bool value;
            public int mask;

            public Step(bool left, bool value, int mask)
            {
                this.left = left;
                this.value = value;
                this.mask = mask;
            }
        }

        // From no orientation enabled: landscape left on, right on, left off leaves right alone; clearing a
        // clear bit changes nothing.
        static readonly Step[] stepsFromNone = {
            new Step(true, true, 4),
            new Step(false, true, 12),
            new Step(true, false, 8),
            new Step(true, false, 8),
            new Step(false, false, 0),
            new Step(true, true, 4),
        };

        // With both portrait bits enabled by the platform: the setters never touch them.
        static readonly Step[] stepsWithPortrait = {
            new Step(true, false, 3),
            new Step(false, true, 11),
            new Step(true, true, 15),
            new Step(false, false, 7),
            new Step(true, false, 3),
        };

        static void Walk(Step[] steps)
        {
            foreach (Step s in steps)
            {
                bool otherBefore = s.left ? Screen.autorotateToLandscapeRight : Screen.autorotateToLandscapeLeft;
                if (s.left)
                    Screen.autorotateToLandscapeLeft = s.value;
                else
                    Screen.autorotateToLandscapeRight = s.value;
                string label = (s.left ? "left = " : "right = ") + s.value;
                Check.Equal(s.value, s.left ? Screen.autorotateToLandscapeLeft : Screen.autorotateToLandscapeRight, label + " reads back");
                Check.Equal(otherBefore, s.left ? Screen.autorotateToLandscapeRight : Screen.autorotateToLandscapeLeft, label + " leaves the other");
                Check.Equal(s.mask, ScreenHost.EnabledOrientations(), label + " mask");
            }
        }

        [Case]
        static void AutorotationSettersMoveOneBit()
        {
            ScreenHost.Open(640, 960);
            Check.Equal(0, ScreenHost.EnabledOrientations(), "no orientation at start");
            Check.That(!Screen.autorotateToLandscapeLeft && !Screen.autorotateToLandscapeRight, "both bits read false at start");
            Walk(stepsFromNone);
            ScreenHost.SetOrientationEnabled(15, false);
            ScreenHost.SetOrientationEnabled(3, true);
            Walk(stepsWithPortrait);
            ScreenHost.Close();
        }

        [Case]
        static void WithoutAScreen()
        {
            ScreenHost.Close();
            Check.Equal(0, Screen.width, "width");
            Check.Equal(0, Screen.height, "height");
            Check.Equal(ScreenOrientation.Unknown, Screen.orientation, "orientation");
            Check.NoThrow(delegate { Screen.autorotateToLandscapeLeft = true; }, "setting a bit");
            Check.That(!Screen.autorotateToLandscapeLeft && !Screen.autorotateToLandscapeRight, "the bits read false");
        }

        static readonly int[] orientationNumbers = { 0, 1, 2, 3, 4, 5 };

        [Case]
        static void OrientationNumbers()
        {
            ScreenOrientation[] names = {
                ScreenOrientation.Unknown, ScreenOrientation.Portrait, ScreenOrientation.PortraitUpsideDown,
                ScreenOrientation.LandscapeLeft, ScreenOrientation.LandscapeRight, ScreenOrientation.AutoRotation,
            };
            for (int i = 0; i < names.Length; ++i)
                Check.Equal(orientationNumbers[i], (int)names[i], names[i].ToString());
        }
    }
}
