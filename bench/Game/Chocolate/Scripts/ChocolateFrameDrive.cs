using System.Diagnostics;

namespace HalvoBench
{
    // The chocolate drive, timing its whole player frames: each stirring frame (spoon, mixture, swirls,
    // chunks shrinking) and each frame of a skewer moved about in the chocolate, from one drive update to
    // the next. Prints "ChocolateStirMicros: N ..." and "ChocolateDipMicros: N ..." before the drive's count.
    public sealed class ChocolateFrameDrive : HalvoDrives.ChocolateDrive
    {
        const int Most = 1000;

        readonly Stopwatch m_Clock = Stopwatch.StartNew();
        readonly FrameMarks m_Stir = new FrameMarks(Most);
        readonly FrameMarks m_Dip = new FrameMarks(Most);

        protected override void StirFrame()
        {
            m_Stir.Mark(m_Clock);
        }

        protected override void DipFrame()
        {
            m_Dip.Mark(m_Clock);
        }

        // A gap of a tenth of a second or more is the drive's step between two skewers.
        const long StepGap = 100000;

        protected override void Done()
        {
            System.Console.WriteLine(m_Stir.Micros("ChocolateStirMicros:", 1, StepGap));
            System.Console.WriteLine(m_Dip.Micros("ChocolateDipMicros:", 1, StepGap));
        }
    }
}
