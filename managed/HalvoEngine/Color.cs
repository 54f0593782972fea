using System;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // Four float channels; == and the hash go through Vector4, Equals is exact per channel.
    [StructLayout(LayoutKind.Sequential)]
    public struct Color
    {
        const string kFormat = "RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})";

        public float r;
        public float g;
        public float b;
        public float a;

        public Color(float r, float g, float b, float a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        public Color(float r, float g, float b)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            a = 1F;
        }

        public static Color red { get { return new Color(1F, 0F, 0F, 1F); } }
        public static Color green { get { return new Color(0F, 1F, 0F, 1F); } }
        public static Color white { get { return new Color(1F, 1F, 1F, 1F); } }
        public static Color black { get { return new Color(0F, 0F, 0F, 1F); } }
        // The floats nearest 235/255 and 4/255, so that it survives a trip through bytes.
        public static Color yellow { get { return new Color(1F, 0.92156863F, 0.015686275F, 1F); } }
        public static Color magenta { get { return new Color(1F, 0F, 1F, 1F); } }
        public static Color gray { get { return new Color(0.5F, 0.5F, 0.5F, 1F); } }

        public static Color Lerp(Color a, Color b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                             a.a + (b.a - a.a) * t);
        }

        public static implicit operator Vector4(Color c) { return new Vector4(c.r, c.g, c.b, c.a); }

        public static bool operator ==(Color lhs, Color rhs) { return (Vector4)lhs == (Vector4)rhs; }
        public static bool operator !=(Color lhs, Color rhs) { return (Vector4)lhs != (Vector4)rhs; }

        public override int GetHashCode()
        {
            return ((Vector4)this).GetHashCode();
        }

        public override bool Equals(object other)
        {
            if (!(other is Color))
                return false;
            Color c = (Color)other;
            return r.Equals(c.r) && g.Equals(c.g) && b.Equals(c.b) && a.Equals(c.a);
        }

        public override string ToString()
        {
            return String.Format(kFormat, new object[] { r, g, b, a });
        }
    }
}
