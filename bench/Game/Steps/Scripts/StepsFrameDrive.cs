using System;
using System.Diagnostics;
using HalvoEngine;

namespace HalvoBench
{
    // The step drive, timing whole player frames and counting the bytes each allocates, from one drive
    // update to the next: the delivering step's frames with both rings of 55 frozen pieces around the bowls
    // (a wait of 120 frames before the first bowl is carried, the poured ring settled in the pot), the
    // assembly's crank frames, the bowls' crank frames and the painting drag frames. Prints
    // "StepsDeliverMicros: N ...", "StepsCrankBytes: N ...", "StepsBowlCrankBytes: N ...",
    // "StepsPaintBytes: N ..." and "StepsPaintLogLineBytes: N" (the bytes of the painter's own log line
    // alone, made the way the painter makes it) before the drive's count.
    public sealed class StepsFrameDrive : HalvoDrives.StepsDrive
    {
        const int Most = 1000;

        sealed class Series
        {
            public readonly long[] ticks = new long[Most];
            public readonly long[] bytes = new long[Most];
            public int count;
        }

        readonly Stopwatch m_Clock = Stopwatch.StartNew();
        readonly Series m_Deliver = new Series();
        readonly Series m_Crank = new Series();
        readonly Series m_BowlCrank = new Series();
        readonly Series m_Paint = new Series();

        void Mark(Series series)
        {
            if (series.count >= Most)
                return;
            series.ticks[series.count] = m_Clock.ElapsedTicks;
            series.bytes[series.count] = GC.GetAllocatedBytesForCurrentThread();
            ++series.count;
        }

        protected override void CrankFrame()
        {
            Mark(m_Crank);
        }

        protected override void PaintFrame()
        {
            Mark(m_Paint);
        }

        protected override int DeliverWait
        {
            get { return 120; }
        }

        protected override void DeliverFrame()
        {
            Mark(m_Deliver);
        }

        protected override void BowlCrankFrame()
        {
            Mark(m_BowlCrank);
        }

        // Consecutive marks only, skipping the first few of a run (its step's entry frame and the press).
        const int First = 4;

        static string Bytes(string title, Series series)
        {
            return FrameLines.Differences(title, series.ticks, series.bytes, First, series.count);
        }

        protected override void Done()
        {
            long before = GC.GetAllocatedBytesForCurrentThread();
            string logLine = GameNamesSteps.Logs.Tilt + new Vector3(0.0f, 0.0f, 0.0f);
            long lineBytes = GC.GetAllocatedBytesForCurrentThread() - before;
            System.Console.WriteLine(FrameLines.Micros("StepsDeliverMicros:", m_Deliver.ticks, First, m_Deliver.count));
            System.Console.WriteLine(Bytes("StepsCrankBytes:", m_Crank));
            System.Console.WriteLine(Bytes("StepsBowlCrankBytes:", m_BowlCrank));
            System.Console.WriteLine(Bytes("StepsPaintBytes:", m_Paint));
            System.Console.WriteLine("StepsPaintLogLineBytes: " + lineBytes + " (" + logLine.Length + " characters)");
        }
    }
}
