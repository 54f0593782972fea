using HalvoEngine;

namespace HalvoCases
{
    // Frames of the case host for game cases.
    public static class GameFrames
    {
        // Frames until the game time has moved on by at least the seconds; answers the frames run.
        public static int RunFor(float seconds)
        {
            double end = (double)Time.time + seconds;
            int frames = 0;
            while ((double)Time.time < end && frames < 100000)
            {
                Host.Frame();
                ++frames;
            }
            return frames;
        }

        // Lets downloads end and the coroutines waiting for them resume, as many rounds as asked.
        public static void SettleDownloads(int rounds)
        {
            for (int i = 0; i < rounds; ++i)
            {
                GameHost.SettleDownloads();
                Host.Frame();
            }
        }

        public static int Count(string text, string part)
        {
            int count = 0;
            for (int at = text.IndexOf(part); at >= 0; at = text.IndexOf(part, at + part.Length))
                ++count;
            return count;
        }
    }
}
