using System;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // One 32-bit word: r in the lowest byte, a in the highest.
    [StructLayout(LayoutKind.Sequential)]
    public struct Color32
    {
        const string kFormat = "RGBA({0}, {1}, {2}, {3})";

        public byte r;
        public byte g;
        public byte b;
        public byte a;

        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        // Clamped, times 255 in double precision, truncated: 0.5 gives 127. NaN gives 0, which a plain
        // cast would not promise.
        static byte ToByte(float channel)
        {
            double scaled = (double)Mathf.Clamp01(channel) * 255.0;
            if (!(scaled >= 0.0))
                return 0;
            return (byte)((uint)scaled & 0xFFu);
        }

        public static implicit operator Color32(Color c)
        {
            return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        }

        public static implicit operator Color(Color32 c)
        {
            return new Color(c.r / 255F, c.g / 255F, c.b / 255F, c.a / 255F);
        }

        public override string ToString()
        {
            return String.Format(kFormat, new object[] { r, g, b, a });
        }
    }
}
