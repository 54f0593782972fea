using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;
using Object = HalvoEngine.Object;

namespace HalvoCases.Stepping
{
    // The touches and the acceleration each Update saw, as text.
    public class InputProbe : MonoBehaviour
    {
        public List<string> frames = new List<string>();
        public List<Vector3> accelerations = new List<Vector3>();

        void Update()
        {
            var parts = new List<string>();
            foreach (Touch touch in Input.touches)
            {
                parts.Add(touch.phase + " (" + touch.position.x + ", " + touch.position.y + ") delta (" +
                          touch.positionDelta.x + ", " + touch.positionDelta.y + ") taps " + touch.tapCount);
            }
            frames.Add(parts.Count == 0 ? "none" : string.Join("; ", parts.ToArray()));
            accelerations.Add(Input.acceleration);
        }
    }

    public static class SteppedInput
    {
        static InputProbe MakeProbe()
        {
            var probe = new GameObject("Input probe").AddComponent<InputProbe>();
            // Started, with the table empty.
            Stepper.Step(1);
            probe.frames.Clear();
            probe.accelerations.Clear();
            return probe;
        }

        [Case]
        static void AFingerReachesTheNextFrames()
        {
            var probe = MakeProbe();
            Check.That(Stepper.Touch(1, TouchPhase.Began, new Vector2(100, 200)), "a finger begins");
            Check.Equal(0, Input.touchCount, "a fed touch waits for the next frame");
            Stepper.Step(1);
            Stepper.Touch(1, TouchPhase.Moved, new Vector2(110, 190));
            Stepper.Step(2);
            Stepper.Touch(1, TouchPhase.Ended, new Vector2(110, 190));
            Stepper.Step(2);
            var expected = new[] {
                "Began (100, 200) delta (0, 0) taps 1",
                "Moved (110, 190) delta (10, -10) taps 1",
                "Stationary (110, 190) delta (0, 0) taps 1",
                "Ended (110, 190) delta (0, 0) taps 1",
                "none" };
            Check.Equal(string.Join(" | ", expected), string.Join(" | ", probe.frames.ToArray()),
                        "what the frames saw");
            Object.DestroyImmediate(probe.gameObject);
        }

        [Case]
        static void ATapWithinOneFrameShowsItsBeginningFirst()
        {
            var probe = MakeProbe();
            Stepper.Touch(4, TouchPhase.Began, new Vector2(50, 60), 2);
            Stepper.Touch(4, TouchPhase.Ended, new Vector2(50, 60), 2);
            Stepper.Step(3);
            Check.Equal("Began (50, 60) delta (0, 0) taps 2 | Ended (50, 60) delta (0, 0) taps 2 | none",
                        string.Join(" | ", probe.frames.ToArray()), "a double tap's frames");
            Object.DestroyImmediate(probe.gameObject);
        }

        [Case]
        static void FingersAreTrackedApart()
        {
            var probe = MakeProbe();
            Stepper.Touch(3, TouchPhase.Began, new Vector2(10, 10));
            Stepper.Touch(9, TouchPhase.Began, new Vector2(300, 400));
            Stepper.Step(1);
            var ids = new List<int>();
            foreach (Touch touch in Input.touches)
                ids.Add(touch.touchId);
            Check.Equal(2, ids.Count, "two fingers down");
            Check.That(ids.Count == 2 && ids[0] != ids[1], "each finger its own id: " + string.Join(",", ids.ConvertAll(i => i.ToString()).ToArray()));
            Stepper.Touch(3, TouchPhase.Ended, new Vector2(10, 10));
            Stepper.Touch(9, TouchPhase.Moved, new Vector2(320, 380));
            Stepper.Step(2);
            Check.Equal("Ended (10, 10) delta (0, 0) taps 1; Moved (320, 380) delta (20, -20) taps 1",
                        probe.frames[1], "one ends while the other moves");
            Check.Equal("Stationary (320, 380) delta (0, 0) taps 1", probe.frames[2], "the one left down");
            Stepper.Touch(9, TouchPhase.Canceled, new Vector2(320, 380));
            Stepper.Step(2);
            Check.Equal("Canceled (320, 380) delta (0, 0) taps 1", probe.frames[3], "a cancelled finger");
            Check.Equal("none", probe.frames[4], "no finger left");
            Object.DestroyImmediate(probe.gameObject);
        }

        [Case]
        static void TouchesThePlatformNeverSendsAreRefused()
        {
            Stepper.Touch(5, TouchPhase.Began, new Vector2(1, 1));
            var rows = new[] {
                new { id = 6, phase = TouchPhase.Moved, x = 1f, what = "a finger that is not down moves" },
                new { id = 6, phase = TouchPhase.Ended, x = 1f, what = "a finger that is not down ends" },
                new { id = 5, phase = TouchPhase.Began, x = 1f, what = "a finger that is down begins again" },
                new { id = 5, phase = (TouchPhase)7, x = 1f, what = "a phase out of range" },
                new { id = 5, phase = TouchPhase.Moved, x = float.NaN, what = "a position that is not a number" } };
            Host.StartCapture();
            foreach (var row in rows)
                Check.That(!Stepper.Touch(row.id, row.phase, new Vector2(row.x, 1)), row.what);
            Check.That(!Stepper.Tilt(new Vector3(float.PositiveInfinity, 0, 0)), "an infinite tilt");
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.Equal(rows.Length + 1, log.Split('\n').Length - 1, "each refusal logged: " + Check.Show(log));
            Stepper.Touch(5, TouchPhase.Ended, new Vector2(1, 1));
            // Its beginning, its end, then none.
            Stepper.Step(2);
            Check.Equal(1, Input.touchCount, "the accepted finger's end");
            Stepper.Step(1);
            Check.Equal(0, Input.touchCount, "the accepted finger came and went");
        }

        [Case]
        static void TiltReachesTheNextFrame()
        {
            var probe = MakeProbe();
            var sample = new Vector3(0.25f, -0.5f, 0.75f);
            Check.That(Stepper.Tilt(sample), "a tilt is fed");
            Check.NotEqual(sample, Input.acceleration, "a fed tilt waits for the next frame");
            Stepper.Step(2);
            Check.Equal(sample, probe.accelerations[0], "the acceleration in the next frame");
            Check.Equal(sample, probe.accelerations[1], "the acceleration stays until the next sample");
            Stepper.Tilt(new Vector3(0, -1, 0));
            Stepper.Step(1);
            Check.Equal(new Vector3(0, -1, 0), probe.accelerations[2], "a later sample");
            Object.DestroyImmediate(probe.gameObject);
        }
    }
}
