using System.Diagnostics;
using System.Text;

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

        // Consecutive marks only: the first frame of a run has no frame before it.
        static string Line(string title, long[] marks, int count)
        {
            var line = new StringBuilder(title);
            for (int i = 1; i < count; ++i)
            {
                long micros = (marks[i] - marks[i - 1]) * 1000000L / Stopwatch.Frequency;
                // A gap of more than a tenth of a second is the drive's step between two skewers.
                if (micros < 100000)
                    line.Append(' ').Append(micros);
            }
            return line.ToString();
        }

        protected override void Done()
        {
            System.Console.WriteLine(Line("ChocolateStirMicros:", m_Stir, m_Stirs));
            System.Console.WriteLine(Line("ChocolateDipMicros:", m_Dip, m_Dips));
        }
    }
}
