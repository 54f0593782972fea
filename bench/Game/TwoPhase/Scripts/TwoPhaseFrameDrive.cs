using System;
using System.Diagnostics;
using System.Text;

namespace HalvoBench
{
    // The two-phase drive, counting what its steady frames allocate and how long they take: phase one
    // standing idle, the processing running with its looping sound, and the full scatter tool dragged on.
    // Each mark is taken at the drive's update, so a frame is the span from one mark to the next of the same
    // state. Prints "TwoPhase<State>: bytes/micros ..." before the drive's count.
    public sealed class TwoPhaseFrameDrive : HalvoDrives.TwoPhaseDrive
    {
        const int States = 4;
        const int BaselineState = 3;
        const int BaselineFrames = 120;
        const int Most = 1000;
        static readonly string[] Titles = { "TwoPhaseIdle:", "TwoPhaseProcessing:", "TwoPhaseFullTool:", "EmptySceneBaseline:" };

        readonly Stopwatch m_Clock = Stopwatch.StartNew();
        readonly long[,] m_Bytes = new long[States, Most];
        readonly long[,] m_Ticks = new long[States, Most];
        readonly int[] m_Count = new int[States];

        protected override void SteadyFrame(int state)
        {
            int at = m_Count[state];
            if (at >= Most)
                return;
            m_Bytes[state, at] = GC.GetAllocatedBytesForCurrentThread();
            m_Ticks[state, at] = m_Clock.ElapsedTicks;
            m_Count[state] = at + 1;
        }

        // Consecutive marks only: the first frame of a run has no frame before it.
        string Line(int state)
        {
            var line = new StringBuilder(Titles[state]);
            for (int i = 1; i < m_Count[state]; ++i)
            {
                long micros = (m_Ticks[state, i] - m_Ticks[state, i - 1]) * 1000000L / Stopwatch.Frequency;
                line.Append(' ').Append(m_Bytes[state, i] - m_Bytes[state, i - 1]).Append('/').Append(micros);
            }
            return line.ToString();
        }

        // After the game, the same player in the empty scene: what a frame allocates with none of the game's
        // scripts (the player, the drive, the objects kept across loads), the same-run baseline.
        protected override void Prepare()
        {
            base.Prepare();
            After("the empty scene is loaded", 1, () => HalvoEngine.Application.LoadLevel(GameNames.Scenes.Empty));
            int frames = 0;
            Step("the empty scene's frames are counted", BaselineFrames + 200, () =>
            {
                if (HalvoEngine.Application.loadedLevelName != GameNames.Scenes.Empty || HalvoEngine.Application.isLoadingLevel)
                    return false;
                SteadyFrame(BaselineState);
                return ++frames >= BaselineFrames;
            }, () =>
            {
                for (int state = 0; state < States; ++state)
                    Console.WriteLine(Line(state));
            });
        }
    }
}
