using System;

namespace HalvoTests
{
    public static class Smoke
    {
        public static int Add(int a, int b)
        {
            return a + b;
        }

        // 2^24 + 1 is exact in double precision and rounds back to 2^24 in single precision.
        public static double SumOfFloats(float a, float b)
        {
            return a + b;
        }

        public static string Greet(string name)
        {
            return "Hello, " + name;
        }

        public static void Throw(string message)
        {
            throw new InvalidOperationException(message);
        }

        public static int LengthOf(string text)
        {
            return text.Length;
        }

        // Number formatting and file queries reach the class libraries' native helper library, which the
        // runtime finds through the configuration copied into the Managed folder.
        public static string FormatAndProbe(double value, string path)
        {
            return string.Format(System.Globalization.CultureInfo.InvariantCulture, "{0:F2}", value) + " " +
                   System.IO.File.Exists(path) + " " + System.IO.Directory.Exists(path);
        }

        // Makes enough garbage for the collector to run and move objects.
        public static int Churn(int rounds)
        {
            int total = 0;
            for (int i = 0; i < rounds; ++i)
            {
                object[] block = new object[16];
                block[0] = i;
                total += block.Length;
            }
            GC.Collect();
            return total;
        }
    }

    public class Holder
    {
        public string text;
        public int number;
    }
}
