using System.Text;
using HalvoEngine;

namespace HalvoBench
{
    // The bytes the main thread allocates from one frame to the next, kept for frames that follow each other.
    public sealed class FrameBytes
    {
        const int Most = 2000;

        readonly long[] m_Bytes = new long[Most];
        readonly int[] m_Frames = new int[Most];
        int m_Count;

        public void Mark()
        {
            if (m_Count >= Most)
                return;
            m_Bytes[m_Count] = System.GC.GetAllocatedBytesForCurrentThread();
            m_Frames[m_Count] = Time.frameCount;
            ++m_Count;
        }

        // "Title: N ..." with a number per pair of consecutive frames.
        public string Line(string title)
        {
            var line = new StringBuilder(title);
            for (int i = 1; i < m_Count; ++i)
                if (m_Frames[i] == m_Frames[i - 1] + 1)
                    line.Append(' ').Append(m_Bytes[i] - m_Bytes[i - 1]);
            return line.ToString();
        }
    }

    // The falling drive, counting the bytes of each frame while the items lie still and while one is
    // carried. Prints "FallingRestBytes: N ..." and "FallingCarryBytes: N ..." before the drive's count.
    public sealed class FallingAllocDrive : HalvoDrives.FallingDrive
    {
        readonly FrameBytes m_Rest = new FrameBytes();
        readonly FrameBytes m_Carry = new FrameBytes();

        protected override void RestingFrame()
        {
            m_Rest.Mark();
        }

        protected override void CarriedFrame()
        {
            m_Carry.Mark();
        }

        protected override void Done()
        {
            System.Console.WriteLine(m_Rest.Line("FallingRestBytes:"));
            System.Console.WriteLine(m_Carry.Line("FallingCarryBytes:"));
        }
    }

    // The placement drive, counting the bytes of each frame while the scene waits for the cloth and while
    // the cake or an item is carried. Prints "PlacementWaitBytes: N ..." and "PlacementCarryBytes: N ...".
    public sealed class PlacementAllocDrive : HalvoDrives.PlacementDrive
    {
        readonly FrameBytes m_Wait = new FrameBytes();
        readonly FrameBytes m_Carry = new FrameBytes();

        protected override void WaitingFrame()
        {
            m_Wait.Mark();
        }

        protected override void CarriedFrame()
        {
            m_Carry.Mark();
        }

        protected override void Done()
        {
            System.Console.WriteLine(m_Wait.Line("PlacementWaitBytes:"));
            System.Console.WriteLine(m_Carry.Line("PlacementCarryBytes:"));
        }
    }
}

namespace HalvoBench
{
    // The same count over the empty scene: what the player's own frame allocates (its drive, the kept
    // objects), which every game frame above includes. Prints "EmptyBytes: N ...".
    public sealed class EmptyAllocDrive : HalvoDrives.SceneDrive
    {
        const int Frames = 90;

        readonly FrameBytes m_Empty = new FrameBytes();

        protected override void Prepare()
        {
            Step("the floor is up", 300, () => Application.loadedLevelName == GameNames.Scenes.Floor,
                 () => Application.LoadLevel(GameNames.Scenes.Empty));
            Step("the empty scene is up", 300, () => Application.loadedLevelName == GameNames.Scenes.Empty, null);
            int left = Frames;
            Step("the empty scene's frames", Frames + 1, () =>
            {
                m_Empty.Mark();
                return left-- <= 0;
            }, () => System.Console.WriteLine(m_Empty.Line("EmptyBytes:")));
        }
    }
}
