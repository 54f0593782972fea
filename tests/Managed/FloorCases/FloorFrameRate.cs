using HalvoEngine;

namespace HalvoCases.Floor
{
    // The frame-rate display: one per process, measured over its interval.
    public static class FloorFrameRate
    {
        [Case]
        static void OneDisplayMeasuresEachInterval()
        {
            FloorKit.Clear();
            GameObject first = FloorKit.Make("Frame rate");
            var display = first.AddComponent<FrameRateDisplay>();
            Check.Equal(0.5F, display.updateInterval, "the interval");
            Check.Equal(0.5F, display.timeLeft, "armed at wake");
            // 1/64 s a frame: 31 frames leave 1/64 s of the interval, the 32nd ends it.
            Stepper.Step(31);
            Check.Equal(31, display.frames, "frames counted");
            Check.Near(31 * 64.0, display.accumulated, 1e-2, "64 per frame at time scale 1");
            Stepper.Step(1);
            Check.Equal(0, display.frames, "reset at the interval's end");
            Check.Equal(0F, display.accumulated, "accumulation reset");
            Check.Equal(0.5F, display.timeLeft, "armed again");
            // A second display (a scene loaded again) goes; the first stays.
            GameObject second = FloorKit.Make("Frame rate again");
            second.AddComponent<FrameRateDisplay>();
            Stepper.Step(1);
            Check.That(second == null, "the second display destroyed itself");
            Check.That(first != null, "the first stays");
            FloorKit.Clear();
        }
    }
}
