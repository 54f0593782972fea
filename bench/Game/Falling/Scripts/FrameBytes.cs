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
}
