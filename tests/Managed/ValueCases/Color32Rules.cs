using System;
using System.Runtime.InteropServices;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Values
{
    public static class Color32Rules
    {
        struct Conversion
        {
            public Color from;
            public byte r;
            public byte g;
            public byte b;
            public byte a;

            public Conversion(Color from, byte r, byte g, byte b, byte a)
            {
                this.from = from;
                this.r = r;
                this.g = g;
                this.b = b;
                this.a = a;
            }
        }

        static readonly Conversion[] conversions = {
            // 0.5 * 255 = 127.5 truncates.
            new Conversion(new Color(1F, 0.5F, 0F, 1F), 255, 127, 0, 255),
            new Conversion(new Color(2F, -1F, 0.999F, 1F), 255, 0, 254, 255),
            new Conversion(new Color(float.NaN, float.PositiveInfinity, float.NegativeInfinity, 0.00392F), 0, 255, 0, 0),
            new Conversion(Color.yellow, 255, 235, 4, 255),
        };

        [Case]
        static void ColourToBytes()
        {
            foreach (Conversion c in conversions)
            {
                Color32 got = c.from;
                string label = c.from + " to bytes, got " + got;
                Check.That(got.r == c.r && got.g == c.g && got.b == c.b && got.a == c.a, label);
            }
        }

        [Case]
        static void YellowComesBack()
        {
            Color32 bytes = Color.yellow;
            Color back = bytes;
            Check.That(back == Color.yellow, "== yellow: " + back);
            Check.That(back.Equals(Color.yellow), "Equals yellow: " + back);
        }

        [Case]
        static void EveryByteSurvivesARoundTrip()
        {
            for (int i = 0; i < 256; ++i)
            {
                byte v = (byte)i;
                Color c = new Color32(v, v, v, v);
                Color32 back = c;
                if (!Check.That(back.r == v && back.g == v && back.b == v && back.a == v, "byte " + i + " came back as " + back))
                    continue;
                Check.Equal(i / 255F, c.r, "byte " + i + " as a channel");
            }
        }

        // One 32-bit word, r in the lowest byte.
        [Case]
        static void OneWordRedLowest()
        {
            Check.Equal(4, Marshal.SizeOf(typeof(Color32)), "size");
            IntPtr word = Marshal.AllocHGlobal(4);
            try
            {
                Marshal.StructureToPtr(new Color32(1, 2, 3, 4), word, false);
                Check.Equal(0x04030201, Marshal.ReadInt32(word), "the word");
            }
            finally
            {
                Marshal.FreeHGlobal(word);
            }
        }

        [Case]
        static void Text()
        {
            Check.Equal("RGBA(1, 2, 3, 255)", new Color32(1, 2, 3, 255).ToString(), "text of a Color32");
        }
    }
}
