// Script filters for the audio tests: what each OnAudioFilterRead saw, read back by the native test.
using System.Collections.Generic;
using HalvoEngine;

namespace HalvoTests
{
    public static class FilterRecord
    {
        static readonly List<int> s_Lengths = new List<int>();
        static readonly List<int> s_Channels = new List<int>();

        public static void Add(float[] data, int channels)
        {
            lock (s_Lengths)
            {
                s_Lengths.Add(data.Length);
                s_Channels.Add(channels);
            }
        }

        // "length/channels" of each call in order, separated by spaces; the record starts again.
        public static string Take()
        {
            lock (s_Lengths)
            {
                var text = new System.Text.StringBuilder();
                for (int i = 0; i < s_Lengths.Count; ++i)
                {
                    if (i > 0)
                        text.Append(' ');
                    text.Append(s_Lengths[i]).Append('/').Append(s_Channels[i]);
                }
                s_Lengths.Clear();
                s_Channels.Clear();
                return text.ToString();
            }
        }
    }

    // Halves the signal, after reading it: a second array of the script's own keeps the last block in.
    public class HalvingFilter : MonoBehaviour
    {
        public static float[] LastIn = new float[0];

        void OnAudioFilterRead(float[] data, int channels)
        {
            FilterRecord.Add(data, channels);
            LastIn = (float[])data.Clone();
            for (int i = 0; i < data.Length; ++i)
                data[i] *= 0.5f;
        }
    }

    // Scribbles over the block, then throws: the output must stay what the mixer handed over.
    public class ThrowingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            FilterRecord.Add(data, channels);
            for (int i = 0; i < data.Length; ++i)
                data[i] = 9.0f;
            throw new System.InvalidOperationException("the filter broke");
        }
    }
}
