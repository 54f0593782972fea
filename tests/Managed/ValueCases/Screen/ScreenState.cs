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

        // Each setter moves its own bit of the enabled-orientation mask and leaves the other.
        static readonly Step[] steps = {
            new Step(true, false, 11),
            new Step(true, true, 15),
            new Step(false, false, 7),
            new Step(true, false, 3),
            new Step(true, true, 7),
            new Step(false, true, 15),
        };

        [Case]
        static void AutorotationSettersMoveOneBit()
        {
            ScreenHost.Open(640, 960);
            Check.Equal(15, ScreenHost.EnabledOrientations(), "every orientation at start");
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
