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
        readonly long[] m_Stir = new long[Most];
        readonly long[] m_Dip = new long[Most];
        int m_Stirs;
        int m_Dips;

        protected override void StirFrame()
        {
            if (m_Stirs < Most)
                m_Stir[m_Stirs++] = m_Clock.ElapsedTicks;
        }

        protected override void DipFrame()
        {
            if (m_Dips < Most)
                m_Dip[m_Dips++] = m_Clock.ElapsedTicks;
        }

        // A gap of a tenth of a second or more is the drive's step between two skewers.
        const long StepGap = 100000;

        protected override void Done()
        {
            System.Console.WriteLine(FrameLines.Micros("ChocolateStirMicros:", m_Stir, 1, m_Stirs, StepGap));
            System.Console.WriteLine(FrameLines.Micros("ChocolateDipMicros:", m_Dip, 1, m_Dips, StepGap));
        }
    }
}
