using System;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Values
{
    public static class ColorRules
    {
        struct Named
        {
            public string name;
            public Color value;
            public float r;
            public float g;
            public float b;

            public Named(string name, Color value, float r, float g, float b)
            {
                this.name = name;
                this.value = value;
                this.r = r;
                this.g = g;
                this.b = b;
            }
        }

        // yellow's fractions are the floats nearest 235/255 and 4/255.
        static readonly double[] yellowFractions = { 235.0, 4.0 };

        [Case]
        static void NamedColours()
        {
            Named[] named = {
                new Named("red", Color.red, 1F, 0F, 0F),
                new Named("green", Color.green, 0F, 1F, 0F),
                new Named("white", Color.white, 1F, 1F, 1F),
                new Named("black", Color.black, 0F, 0F, 0F),
                new Named("yellow", Color.yellow, 1F, (float)(yellowFractions[0] / 255.0), (float)(yellowFractions[1] / 255.0)),
                new Named("magenta", Color.magenta, 1F, 0F, 1F),
                new Named("gray", Color.gray, 0.5F, 0.5F, 0.5F),
            };
            foreach (Named n in named)
                Check.That(n.value.Equals(new Color(n.r, n.g, n.b, 1F)), n.name + " is " + n.value + " exactly");
            Check.Equal(0.92156863F, Color.yellow.g, "yellow's green");
            Check.Equal(0.015686275F, Color.yellow.b, "yellow's blue");
        }

        static readonly float[] channels = { 0.25F, 0.5F, 0.75F };

        [Case]
        static void ConstructorsAndVector4()
        {
            var three = new Color(channels[0], channels[1], channels[2]);
            Check.Equal(1F, three.a, "alpha of the three-channel constructor");
            Vector4 v = three;
            Check.That(v.Equals(new Vector4(0.25F, 0.5F, 0.75F, 1F)), "as a Vector4: " + v);
        }

        static readonly float[] lerpTimes = { 0.25F, 3F, -1F, float.NaN };

        [Case]
        static void LerpClampsItsTime()
        {
            Check.That(Color.Lerp(Color.black, Color.white, lerpTimes[0]).Equals(new Color(0.25F, 0.25F, 0.25F, 1F)), "a quarter of the way");
            Check.That(Color.Lerp(Color.black, Color.white, lerpTimes[1]).Equals(Color.white), "t 3 gives the end");
            Check.That(Color.Lerp(Color.black, Color.white, lerpTimes[2]).Equals(Color.black), "t -1 gives the start");
            Color nan = Color.Lerp(Color.black, Color.white, lerpTimes[3]);
            Check.That(float.IsNaN(nan.r) && float.IsNaN(nan.a), "NaN passes the clamp: " + nan);
        }

        static readonly float[] offsets = { 1e-06F, 0.1F };

        // == is approximate and Equals exact; NaN is neither == nor !=.
        [Case]
        static void ApproximateAndExactEquality()
        {
            Color a = new Color(0.5F, 0.5F, 0.5F, 1F);
            Color close = new Color(0.5F + offsets[0], 0.5F, 0.5F, 1F);
            Color far = new Color(0.5F + offsets[1], 0.5F, 0.5F, 1F);
            Check.That(a == close, "1e-06 apart is ==");
            Check.That(!(a != close), "1e-06 apart is not !=");
            Check.That(!a.Equals(close), "1e-06 apart is not Equals");
            Check.That(!(a == far) && a != far, "0.1 apart is != and not ==");
            Check.That(a.Equals(new Color(0.5F, 0.5F, 0.5F, 1F)), "the same channels are Equals");
            Check.That(!a.Equals(new Vector4(0.5F, 0.5F, 0.5F, 1F)), "a Vector4 is not Equals");
            Check.That(!a.Equals(null), "null is not Equals");
            Color nan = new Color(float.NaN, 0F, 0F, 1F);
            Color sameNan = nan;
            Check.That(!(nan == sameNan) && !(nan != sameNan), "NaN is neither == nor !=");
        }

        // The hash is Vector4's, so colours that are Equals land in the same bucket, -0 included.
        [Case]
        static void HashIsTheVector4Hash()
        {
            Color c = new Color(0.1F, 0.2F, 0.3F, 0.4F);
            Check.Equal(((Vector4)c).GetHashCode(), c.GetHashCode(), "hash of " + c);
            Color zero = new Color(0F, 0F, 0F, 0F);
            Color negativeZero = new Color(-0F * channels[0], 0F, 0F, 0F);
            Check.That(zero.Equals(negativeZero), "0 and -0 are Equals");
            Check.Equal(zero.GetHashCode(), negativeZero.GetHashCode(), "0 and -0 hash alike");
        }

        [Case]
        static void Text()
        {
            Check.Equal("RGBA(1.000, 0.500, 0.000, 1.000)", new Color(1F, channels[1], 0F, 1F).ToString(), "text of a colour");
        }
    }
}
