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

        readonly Stopwatch m_Clock = Stopwatch.StartNew();
        readonly FrameMarks m_Deliver = new FrameMarks(Most);
        readonly FrameMarks m_Crank = new FrameMarks(Most);
        readonly FrameMarks m_BowlCrank = new FrameMarks(Most);
        readonly FrameMarks m_Paint = new FrameMarks(Most);

        protected override void CrankFrame()
        {
            m_Crank.Mark(m_Clock);
        }

        protected override void PaintFrame()
        {
            m_Paint.Mark(m_Clock);
        }

        protected override int DeliverWait
        {
            get { return 120; }
        }

        protected override void DeliverFrame()
        {
            m_Deliver.Mark(m_Clock);
        }

        protected override void BowlCrankFrame()
        {
            m_BowlCrank.Mark(m_Clock);
        }

        // Consecutive marks only, skipping the first few of a run (its step's entry frame and the press).
        const int First = 4;

        protected override void Done()
        {
            long before = GC.GetAllocatedBytesForCurrentThread();
            string logLine = GameNamesSteps.Logs.Tilt + new Vector3(0.0f, 0.0f, 0.0f);
            long lineBytes = GC.GetAllocatedBytesForCurrentThread() - before;
            System.Console.WriteLine(m_Deliver.Micros("StepsDeliverMicros:", First));
            System.Console.WriteLine(m_Crank.Bytes("StepsCrankBytes:", First));
            System.Console.WriteLine(m_BowlCrank.Bytes("StepsBowlCrankBytes:", First));
            System.Console.WriteLine(m_Paint.Bytes("StepsPaintBytes:", First));
            System.Console.WriteLine("StepsPaintLogLineBytes: " + lineBytes + " (" + logLine.Length + " characters)");
        }
    }
}
