using System;
using System.Reflection;
using HalvoEngine;

namespace HalvoBindingTests
{
    // Hostile counts, lengths, sizes and indices passed to the engine's externs as a script would pass them.
    // Each case answers what it got (a described clip, a value) or the exception it raised.
    public static class ArgumentLimitCalls
    {
        static string Describe(Exception e)
        {
            if (e is TargetInvocationException && e.InnerException != null)
                e = e.InnerException;
            return e.GetType().FullName + ": " + e.Message;
        }

        static string Clip(AudioClip clip)
        {
            if ((object)clip == null)
                return "null";
            return clip.name + " " + clip.samples + "x" + clip.channels + " " + clip.frequency + " Hz";
        }

        static string ClipData(int offset)
        {
            AudioClip clip = AudioClip.Create("data", 10, 1, 44100, false, false);
            clip.SetData(new float[4], offset);
            clip.GetData(new float[4], offset);
            string made = Clip(clip);
            HalvoEngine.Object.DestroyImmediate(clip);
            return made;
        }

        static string Child(int index)
        {
            GameObject parent = new GameObject("Parent");
            new GameObject("Child").transform.parent = parent.transform;
            try
            {
                return parent.transform.GetChild(index).name;
            }
            finally
            {
                HalvoEngine.Object.DestroyImmediate(parent);
            }
        }

        static string Layer(int layer)
        {
            GameObject o = new GameObject("Layered");
            o.layer = 5;
            o.layer = layer;
            string result = o.layer.ToString();
            HalvoEngine.Object.DestroyImmediate(o);
            return result;
        }

        static string RandomRange(int min, int max)
        {
            long low = Math.Min((long)min, max), high = Math.Max((long)min, max);
            for (int i = 0; i < 1000; ++i)
            {
                int value = HalvoEngine.Random.Range(min, max);
                if (value < low || value > high)
                    return "out of range: " + value;
            }
            return "in range";
        }

        static string Offsets(int left, int right, int top, int bottom)
        {
            RectOffset offset = new RectOffset(left, right, top, bottom);
            return offset.horizontal + " " + offset.vertical;
        }

        public static string Run(string name)
        {
            try
            {
                switch (name)
                {
                case "clip of int.MaxValue frames and -1 channels":
                    return Clip(AudioClip.Create("b", int.MaxValue, -1, 44100, false, false));
                case "clip of 0 channels":
                    return Clip(AudioClip.Create("b", 10, 0, 44100, false, false));
                case "clip of 9 channels":
                    return Clip(AudioClip.Create("b", 10, 9, 44100, false, false));
                case "clip of 65537 channels":
                    return Clip(AudioClip.Create("b", 10, 65537, 44100, false, false));
                case "clip of 8 channels":
                    return Clip(AudioClip.Create("b", 10, 8, 48000, false, false));
                case "clip of -1 frames":
                    return Clip(AudioClip.Create("b", -1, 1, 44100, false, false));
                case "clip of 10^8 frames and 8 channels":
                    return Clip(AudioClip.Create("b", 100000000, 8, 44100, false, false));
                case "clip of int.MaxValue frames and 8 channels":
                    return Clip(AudioClip.Create("b", int.MaxValue, 8, 44100, false, false));
                case "streamed clip of 2^26 frames":
                    return Clip(AudioClip.Create("b", 1 << 26, 1, 44100, false, true));
                case "streamed clip of 2^26 + 1 frames":
                    return Clip(AudioClip.Create("b", (1 << 26) + 1, 1, 44100, false, true));
                case "streamed clip of 2^25 frames and 2 channels":
                    return Clip(AudioClip.Create("b", 1 << 25, 2, 44100, false, true));
                case "clip at 0 Hz":
                    return Clip(AudioClip.Create("b", 10, 1, 0, false, false));
                case "clip at -44100 Hz":
                    return Clip(AudioClip.Create("b", 10, 1, -44100, false, false));
                case "clip data at int.MaxValue":
                    return ClipData(int.MaxValue);
                case "clip data at int.MinValue":
                    return ClipData(int.MinValue);
                case "child -1":
                    return Child(-1);
                case "child int.MaxValue":
                    return Child(int.MaxValue);
                case "child 0":
                    return Child(0);
                case "touch -1":
                    return Input.GetTouch(-1).touchId.ToString();
                case "touch int.MaxValue":
                    return Input.GetTouch(int.MaxValue).touchId.ToString();
                case "mouse buttons int.MinValue and int.MaxValue":
                    return Input.GetMouseButton(int.MinValue) + " " + Input.GetMouseButtonDown(int.MaxValue);
                case "random int.MinValue to int.MaxValue":
                    return RandomRange(int.MinValue, int.MaxValue);
                case "random int.MaxValue to int.MinValue":
                    return RandomRange(int.MaxValue, int.MinValue);
                case "rect offset sums past int":
                    return Offsets(int.MaxValue, 1, int.MinValue, -1);
                case "layer -1":
                    return Layer(-1);
                case "layer 32":
                    return Layer(32);
                default:
                    return "no case " + name;
                }
            }
            catch (Exception e)
            {
                return Describe(e);
            }
        }
    }
}
