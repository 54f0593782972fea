using System;
using System.Diagnostics;
using System.Text;

namespace HalvoBench
{
    // The four-station drive, timing its whole player frames and counting the bytes its main thread
    // allocates in them: each frame of the falling pieces' taps (20 pieces under strong gravity), of a crank
    // held, and of the stirring, from one drive update to the next. Prints "StationsDropMicros: N ...",
    // "StationsCrankMicros: N ...", "StationsCrankBytes: N ..." and "StationsStirBytes: N ..." before the
    // drive's count, and "StationsCrankScriptBytes: N ..." for the crank's and the stations' scripts alone.
    public sealed class StationsFrameDrive : HalvoDrives.StationsDrive
    {
        const int Most = 1000;

        readonly Stopwatch m_Clock = Stopwatch.StartNew();
        readonly FrameMarks m_Drop = new FrameMarks(Most);
        readonly FrameMarks m_Crank = new FrameMarks(Most);
        readonly FrameMarks m_Stir = new FrameMarks(Most);
        readonly long[] m_ScriptBytes = new long[Most];
        int m_ScriptCount;

        protected override void DropFrame()
        {
            m_Drop.Mark(m_Clock);
        }

        // Each crank frame also runs the crank's own turn and the stations' updates once more between two
        // counts, so the bytes of the station's scripts show apart from the rest of the frame's (input, the
        // pieces' contacts in the pit).
        protected override void CrankFrame()
        {
            m_Crank.Mark(m_Clock);
            var controller = (StationSequenceController)HalvoEngine.Object.FindObjectOfType(typeof(StationSequenceController));
            if (controller == null || m_ScriptCount >= Most)
                return;
            DragRotator crank = controller.stage == StationSequenceController.StationStage.Crank ? controller.crankStation.Rotator()
                                                                                                  : controller.finalStation.crank;
            if (crank == null || crank.IsDone())
                return;
            long before = GC.GetAllocatedBytesForCurrentThread();
            controller.Update();
            controller.crankStation.Update();
            if (controller.finalStation.enabled)
                controller.finalStation.Update();
            crank.Turn();
            m_ScriptBytes[m_ScriptCount++] = GC.GetAllocatedBytesForCurrentThread() - before;
        }

        protected override void StirFrame()
        {
            m_Stir.Mark(m_Clock);
        }

        // Consecutive marks only: a gap of a tenth of a second or more is the drive's step between two runs
        // (the two cranks).
        const long StepGap = 100000;

        protected override void Done()
        {
            Console.WriteLine(m_Drop.Micros("StationsDropMicros:", 1, StepGap));
            Console.WriteLine(m_Crank.Micros("StationsCrankMicros:", 1, StepGap));
            Console.WriteLine(m_Crank.Bytes("StationsCrankBytes:", 1, StepGap));
            Console.WriteLine(m_Stir.Bytes("StationsStirBytes:", 1, StepGap));
            var scripts = new StringBuilder("StationsCrankScriptBytes:");
            for (int i = 0; i < m_ScriptCount; ++i)
                scripts.Append(' ').Append(m_ScriptBytes[i]);
            Console.WriteLine(scripts.ToString());
        }
    }
}
