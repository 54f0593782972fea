using System;
using System.Diagnostics;
using HalvoEngine;

namespace HalvoBench
{
    // The stir-and-serve drive, timing its whole player frames while the target is rubbed, and counting the
    // bytes allocated over 1,000 stirring frames (the contents held back from their next stage meanwhile),
    // with the bytes of the stirring's own log line alone. Prints "StirServeRubMicros: N ...",
    // "StirServeStirBytes: frames bytes" and "StirServeAngleLineBytes: lines bytes" before the drive's count.
    public sealed class StirServeFrameDrive : HalvoDrives.StirServeDrive
    {
        const int Most = 1000;
        const int CountedFrames = 1000;
        const int Lines = 1000;

        readonly Stopwatch m_Clock = Stopwatch.StartNew();
        readonly FrameMarks m_Rub = new FrameMarks(Most);
        int m_Stirs;
        long m_StirStart;
        long m_StirBytes;
        int m_Threshold;

        protected override void StirFrame()
        {
            // The first frame holds the contents back, the next 1,000 are counted, then they go on.
            if (m_Stirs == 0)
            {
                m_Threshold = Tool.turnThreshold;
                Tool.turnThreshold = int.MaxValue;
                m_StirStart = GC.GetAllocatedBytesForCurrentThread();
            }
            else if (m_Stirs == CountedFrames)
            {
                m_StirBytes = GC.GetAllocatedBytesForCurrentThread() - m_StirStart;
                Tool.turnFrames = 0;
                Tool.turnThreshold = m_Threshold;
            }
            ++m_Stirs;
        }

        protected override void RubFrame()
        {
            m_Rub.Mark(m_Clock);
        }

        // The line the stirring writes every frame, written alone as often.
        static long AngleLineBytes(float angle)
        {
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < Lines; ++i)
                HalvoEngine.Debug.Log(GameNamesStirServe.Logs.StirAngle + angle);
            return GC.GetAllocatedBytesForCurrentThread() - before;
        }

        protected override void Done()
        {
            long angleBytes = AngleLineBytes(123.456f);
            System.Console.WriteLine(m_Rub.Micros("StirServeRubMicros:", 1));
            System.Console.WriteLine("StirServeStirBytes: " + CountedFrames + " " + m_StirBytes);
            System.Console.WriteLine("StirServeAngleLineBytes: " + Lines + " " + angleBytes);
        }
    }
}
