using System;
using System.Diagnostics;
using System.Text;

namespace HalvoBench
{
    // A timing drive's marks of its frames, taken at its updates: the clock's ticks and the bytes the thread had
    // allocated, up to a fixed count, so marking a frame allocates nothing. The lines the benches read,
    // "Title: N N ...", hold one number per pair of consecutive marks, built once the drive is done.
    public sealed class FrameMarks
    {
        public readonly long[] ticks;
        public readonly long[] bytes;
        public int count;

        public FrameMarks(int most)
        {
            ticks = new long[most];
            bytes = new long[most];
        }

        public void Mark(Stopwatch clock)
        {
            if (count >= ticks.Length)
                return;
            bytes[count] = GC.GetAllocatedBytesForCurrentThread();
            ticks[count++] = clock.ElapsedTicks;
        }

        // The microseconds from each mark to the next, from the pair ending at mark FIRST on.
        public string Micros(string title, int first)
        {
            return Line(title, false, first, long.MaxValue);
        }

        // The same, leaving out the pairs GAP microseconds apart or more: the drive's step between two runs.
        public string Micros(string title, int first, long gap)
        {
            return Line(title, false, first, gap);
        }

        // The bytes allocated from each mark to the next, over the same pairs.
        public string Bytes(string title, int first)
        {
            return Line(title, true, first, long.MaxValue);
        }

        public string Bytes(string title, int first, long gap)
        {
            return Line(title, true, first, gap);
        }

        string Line(string title, bool allocated, int first, long gap)
        {
            var line = new StringBuilder(title);
            for (int i = first < 1 ? 1 : first; i < count; ++i)
            {
                long micros = (ticks[i] - ticks[i - 1]) * 1000000L / Stopwatch.Frequency;
                if (micros >= gap)
                    continue;
                line.Append(' ').Append(allocated ? bytes[i] - bytes[i - 1] : micros);
            }
            return line.ToString();
        }
    }
}
