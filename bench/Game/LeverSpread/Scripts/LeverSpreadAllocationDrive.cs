using System;
using HalvoEngine;

namespace HalvoBench
{
    // The lever-and-spread drive, counting the bytes the main thread allocates over the game's steady frames:
    // the item waiting in its character's hand, the lever pumping (past the snap's move, inside its first
    // stage), and the tool moved back and forth over spread already down. Prints
    // "LeverSpreadAllocatedBytes: <phase> <bytes> <frames> ..." before the drive's count.
    public sealed class LeverSpreadAllocationDrive : HalvoDrives.LeverSpreadDrive
    {
        const int Frames = 40;
        // A blob's 0.5 s growth runs before a phase counts; pumping counts after the snap's 0.2 s move and
        // ends before the first stage, 62 frames after the snap.
        const int Settle = 36;
        const int PumpSettle = 15;

        readonly long[] m_Bytes = new long[4];
        int m_Measured;

        protected override void Steady(string phase)
        {
            int slot = m_Measured++;
            int settle = phase == Pumping ? PumpSettle : Settle;
            int frame = 0;
            long before = 0;
            Vector3 a = Vector3.zero;
            Vector3 b = Vector3.zero;
            Step("counting the " + phase + " frames", settle + Frames + 2, () =>
            {
                if (phase == Dragging)
                {
                    if (frame == 0)
                    {
                        // Two tip points over covered spread, 0.1 apart: every move is tested, none finds room.
                        ParentingDragItem tool = Director.spreader;
                        Vector3 blob = tool.blobs[tool.blobs.Count / 2].transform.position;
                        Vector3 offset = tool.transform.position - tool.tip.position;
                        a = OnScreen(new Vector3(blob.x, blob.y, 0.0f) + offset);
                        b = OnScreen(new Vector3(blob.x + 0.1f, blob.y, 0.0f) + offset);
                    }
                    Move(frame % 2 == 0 ? a : b);
                }
                if (frame == settle)
                    before = GC.GetAllocatedBytesForCurrentThread();
                if (frame == settle + Frames)
                {
                    m_Bytes[slot] = GC.GetAllocatedBytesForCurrentThread() - before;
                    return true;
                }
                ++frame;
                return false;
            }, null);
        }

        protected override void Done()
        {
            Console.WriteLine("LeverSpreadAllocatedBytes: " + Floor + " " + m_Bytes[0] + " " + Frames + " " + Waiting + " " +
                              m_Bytes[1] + " " + Frames + " " + Pumping + " " + m_Bytes[2] + " " + Frames + " " + Dragging + " " +
                              m_Bytes[3] + " " + Frames);
        }
    }
}
