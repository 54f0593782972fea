using System.Diagnostics;
using System.Text;

namespace HalvoBench
{
    // The lines the timing drives print for their benches, "Title: N N ...", one number per pair of
    // consecutive frame marks (Stopwatch ticks taken at each drive update). Built once, when the drive is
    // done, so the marked frames allocate nothing for them.
    public static class FrameLines
    {
        public static long Micros(long fromTicks, long toTicks)
        {
            return (toTicks - fromTicks) * 1000000L / Stopwatch.Frequency;
        }

        // The microseconds from each of the first COUNT marks to the next, from the pair ending at mark FIRST
        // on.
        public static string Micros(string title, long[] ticks, int first, int count)
        {
            return Line(title, ticks, null, first, count, long.MaxValue);
        }

        // The same, leaving out the pairs GAP microseconds apart or more: the drive's step between two runs.
        public static string Micros(string title, long[] ticks, int first, int count, long gap)
        {
            return Line(title, ticks, null, first, count, gap);
        }

        // The change of VALUES (allocated bytes, say, marked with the ticks) over the same pairs.
        public static string Differences(string title, long[] ticks, long[] values, int first, int count)
        {
            return Line(title, ticks, values, first, count, long.MaxValue);
        }

        public static string Differences(string title, long[] ticks, long[] values, int first, int count, long gap)
        {
            return Line(title, ticks, values, first, count, gap);
        }

        static string Line(string title, long[] ticks, long[] values, int first, int count, long gap)
        {
            var line = new StringBuilder(title);
            for (int i = first < 1 ? 1 : first; i < count; ++i)
            {
                long micros = Micros(ticks[i - 1], ticks[i]);
                if (micros >= gap)
                    continue;
                line.Append(' ').Append(values != null ? values[i] - values[i - 1] : micros);
            }
            return line.ToString();
        }
    }
}
