using System;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Values
{
    // Inputs are table data, never literals at the call, so the JIT cannot fold a call away.
    public static class MathfRules
    {
        struct Call
        {
            public string op;
            public float a;
            public float b;
            public float c;
            public float expected;

            public Call(string op, float a, float b, float c, float expected)
            {
                this.op = op;
                this.a = a;
                this.b = b;
                this.c = c;
                this.expected = expected;
            }

            public string Label()
            {
                return op + "(" + Check.Show(a) + ", " + Check.Show(b) + ", " + Check.Show(c) + ")";
            }
        }

        const float NaN = float.NaN;

        static readonly Call[] floatCalls = {
            new Call("Clamp", 5F, 0F, 3F, 3F),
            new Call("Clamp", -1F, 0F, 3F, 0F),
            new Call("Clamp", 2F, 0F, 3F, 2F),
            // Reversed bounds: below min gives min, anything else max.
            new Call("Clamp", 1F, 3F, 0F, 3F),
            new Call("Clamp", 5F, 3F, 0F, 0F),
            new Call("Clamp01", NaN, 0F, 0F, NaN),
            new Call("Clamp01", 1.5F, 0F, 0F, 1F),
            new Call("Clamp01", -0.5F, 0F, 0F, 0F),
            new Call("Round", 2.5F, 0F, 0F, 2F),
            new Call("Round", -2.5F, 0F, 0F, -2F),
            new Call("Round", 3.5F, 0F, 0F, 4F),
            new Call("RoundToInt", 3.5F, 0F, 0F, 4F),
            new Call("RoundToInt", 2.5F, 0F, 0F, 2F),
            new Call("FloorToInt", -0.5F, 0F, 0F, -1F),
            new Call("InverseLerp", 10F, 20F, 15F, 0.5F),
            new Call("InverseLerp", 20F, 10F, 15F, 0.5F),
            new Call("InverseLerp", 20F, 10F, 25F, 0F),
            new Call("InverseLerp", 20F, 10F, 5F, 1F),
            new Call("InverseLerp", 10F, 20F, 25F, 1F),
            new Call("InverseLerp", 10F, 20F, 5F, 0F),
            new Call("InverseLerp", 5F, 5F, 5F, 0F),
            new Call("InverseLerp", NaN, 1F, 0.5F, 0F),
            new Call("DeltaAngle", 350F, 10F, 0F, 20F),
            new Call("DeltaAngle", 10F, 350F, 0F, -20F),
            new Call("DeltaAngle", 0F, 180F, 0F, 180F),
            new Call("DeltaAngle", 0F, -180F, 0F, 180F),
            new Call("DeltaAngle", 0F, 720F, 0F, 0F),
            new Call("Repeat", -10F, 360F, 0F, 350F),
            new Call("Repeat", 725F, 360F, 0F, 5F),
            new Call("Sign", -0F, 0F, 0F, 1F),
            new Call("Sign", NaN, 0F, 0F, -1F),
            new Call("Sign", -3F, 0F, 0F, -1F),
            new Call("Min", NaN, 1F, 0F, 1F),
            new Call("Min", 1F, NaN, 0F, NaN),
            new Call("Max", NaN, 1F, 0F, 1F),
            new Call("Max", 1F, NaN, 0F, NaN),
            new Call("Max", 2F, 1F, 0F, 2F),
            new Call("Lerp", 0F, 10F, 0.25F, 2.5F),
            new Call("Lerp", 0F, 10F, 2F, 10F),
            new Call("Lerp", 0F, 10F, -1F, 0F),
            new Call("Sqrt", 2F, 0F, 0F, 1.41421354F),
            new Call("Sqrt", -1F, 0F, 0F, NaN),
            new Call("Asin", 2F, 0F, 0F, NaN),
            new Call("Acos", 1F, 0F, 0F, 0F),
            new Call("Pow", 2F, 10F, 0F, 1024F),
            new Call("Abs", -3.5F, 0F, 0F, 3.5F),
            new Call("Floor", -1.5F, 0F, 0F, -2F),
            new Call("Sin", 1F, 0F, 0F, 0.841470957F),
            new Call("Cos", 0F, 0F, 0F, 1F),
            new Call("Tan", 1F, 0F, 0F, 1.55740774F),
        };

        static float Apply(Call c)
        {
            switch (c.op)
            {
                case "Clamp": return Mathf.Clamp(c.a, c.b, c.c);
                case "Clamp01": return Mathf.Clamp01(c.a);
                case "Round": return Mathf.Round(c.a);
                case "RoundToInt": return Mathf.RoundToInt(c.a);
                case "FloorToInt": return Mathf.FloorToInt(c.a);
                case "InverseLerp": return Mathf.InverseLerp(c.a, c.b, c.c);
                case "DeltaAngle": return Mathf.DeltaAngle(c.a, c.b);
                case "Repeat": return Mathf.Repeat(c.a, c.b);
                case "Sign": return Mathf.Sign(c.a);
                case "Min": return Mathf.Min(c.a, c.b);
                case "Max": return Mathf.Max(c.a, c.b);
                case "Lerp": return Mathf.Lerp(c.a, c.b, c.c);
                case "Sqrt": return Mathf.Sqrt(c.a);
                case "Asin": return Mathf.Asin(c.a);
                case "Acos": return Mathf.Acos(c.a);
                case "Pow": return Mathf.Pow(c.a, c.b);
                case "Abs": return Mathf.Abs(c.a);
                case "Floor": return Mathf.Floor(c.a);
                case "Sin": return Mathf.Sin(c.a);
                case "Cos": return Mathf.Cos(c.a);
                case "Tan": return Mathf.Tan(c.a);
                default: throw new ArgumentException("no such call " + c.op);
            }
        }

        [Case]
        static void FloatTable()
        {
            foreach (Call c in floatCalls)
                Check.Equal(c.expected, Apply(c), c.Label());
        }

        struct IntCall
        {
            public string op;
            public int a;
            public int b;
            public int c;
            public int expected;

            public IntCall(string op, int a, int b, int c, int expected)
            {
                this.op = op;
                this.a = a;
                this.b = b;
                this.c = c;
                this.expected = expected;
            }
        }

        static readonly IntCall[] intCalls = {
            new IntCall("Clamp", 5, 0, 3, 3),
            new IntCall("Clamp", -1, 0, 3, 0),
            new IntCall("Clamp", 1, 3, 0, 3),
            new IntCall("Clamp", 5, 3, 0, 0),
            new IntCall("Min", 2, -7, 0, -7),
            new IntCall("Max", 2, -7, 0, 2),
        };

        [Case]
        static void IntegerTable()
        {
            foreach (IntCall c in intCalls)
            {
                int got = c.op == "Clamp" ? Mathf.Clamp(c.a, c.b, c.c) : c.op == "Min" ? Mathf.Min(c.a, c.b) : Mathf.Max(c.a, c.b);
                Check.Equal(c.expected, got, c.op + "(" + c.a + ", " + c.b + ", " + c.c + ")");
            }
        }

        static readonly float[] saturating = { float.NaN, 3e9F, -3e9F, float.PositiveInfinity, float.NegativeInfinity };
        static readonly int[] saturated = { 0, int.MaxValue, int.MinValue, int.MaxValue, int.MinValue };

        // A plain cast would give int.MinValue for each of these.
        [Case]
        static void ToIntSaturates()
        {
            for (int i = 0; i < saturating.Length; ++i)
            {
                Check.Equal(saturated[i], Mathf.FloorToInt(saturating[i]), "FloorToInt(" + Check.Show(saturating[i]) + ")");
                Check.Equal(saturated[i], Mathf.RoundToInt(saturating[i]), "RoundToInt(" + Check.Show(saturating[i]) + ")");
            }
        }

        struct Damp
        {
            public float current;
            public float target;
            public float velocity;
            public float smoothTime;
            public float maxSpeed;
            public float deltaTime;

            public Damp(float current, float target, float velocity, float smoothTime, float maxSpeed, float deltaTime)
            {
                this.current = current;
                this.target = target;
                this.velocity = velocity;
                this.smoothTime = smoothTime;
                this.maxSpeed = maxSpeed;
                this.deltaTime = deltaTime;
            }

            public float Run(out float velocityAfter)
            {
                velocityAfter = velocity;
                return Mathf.SmoothDamp(current, target, ref velocityAfter, smoothTime, maxSpeed, deltaTime);
            }

            public string Label()
            {
                return "SmoothDamp(" + Check.Show(current) + ", " + Check.Show(target) + ", v " + Check.Show(velocity) +
                       ", smooth " + Check.Show(smoothTime) + ", max " + Check.Show(maxSpeed) + ", dt " +
                       Check.Show(deltaTime) + ")";
            }
        }

        static readonly float Inf = float.PositiveInfinity;

        [Case]
        static void SmoothDampAtRest()
        {
            var d = new Damp(0F, 0F, 0F, 1F, Inf, 0.1F);
            float velocity;
            Check.Equal(0F, d.Run(out velocity), d.Label());
            Check.Equal(0F, velocity, d.Label() + " velocity");
        }

        // From rest at the target with velocity 1 it moves past the target, which is not clamped back:
        // current + deltaTime * exp, velocity (1 - omega * deltaTime) * exp.
        [Case]
        static void SmoothDampCoastsPastATargetThatWasNotAhead()
        {
            var d = new Damp(0F, 0F, 1F, 1F, Inf, 0.1F);
            float velocity;
            Check.Near(0.08189472, d.Run(out velocity), 1e-7, d.Label());
            Check.Near(0.6551577, velocity, 1e-7, d.Label() + " velocity");
        }

        static readonly Damp[] zeroSmoothTimes = {
            new Damp(0F, 10F, 0F, 0F, Inf, 0.1F),
            new Damp(3F, -2F, 4F, 0F, Inf, 0.02F),
            new Damp(0F, 1F, 0F, 0F, Inf, 1e-06F),
        };

        [Case]
        static void SmoothTimeZeroIsTheSmallestSmoothTime()
        {
            foreach (Damp zero in zeroSmoothTimes)
            {
                Damp smallest = zero;
                smallest.smoothTime = 0.0001F;
                float zeroVelocity;
                float smallestVelocity;
                Check.Equal(smallest.Run(out smallestVelocity), zero.Run(out zeroVelocity), zero.Label());
                Check.Equal(smallestVelocity, zeroVelocity, zero.Label() + " velocity");
            }
        }

        // The speed limit clamps the change: far away at speed 1 for smoothTime 1 moves as towards a
        // target one unit away.
        [Case]
        static void MaxSpeedClampsTheChange()
        {
            var far = new Damp(0F, 100F, 0F, 1F, 1F, 0.1F);
            var near = new Damp(0F, 1F, 0F, 1F, Inf, 0.1F);
            float farVelocity;
            float nearVelocity;
            Check.Equal(near.Run(out nearVelocity), far.Run(out farVelocity), far.Label());
            Check.Equal(nearVelocity, farVelocity, far.Label() + " velocity");
            Check.That(farVelocity > 0F, far.Label() + " moves towards the target");
        }

        // With no time passing nothing moves and the velocity is kept; 0/0 would make it NaN for good.
        static readonly Damp[] noTime = {
            new Damp(0F, 0F, 0F, 1F, Inf, 0F),
            new Damp(5F, 10F, 2F, 0.3F, Inf, 0F),
            new Damp(5F, 10F, -1.5F, 0.3F, Inf, -0.1F),
            new Damp(5F, 10F, 1F, 0.3F, Inf, float.NaN),
        };

        [Case]
        static void SmoothDampWithoutTimeKeepsItsState()
        {
            foreach (Damp d in noTime)
            {
                float velocity;
                Check.Equal(d.current, d.Run(out velocity), d.Label());
                Check.Equal(d.velocity, velocity, d.Label() + " velocity");
            }
            // A paused follow picks up again once time runs.
            float v = 0F;
            float at = Mathf.SmoothDamp(0F, 0F, ref v, 1F, Inf, 0F);
            at = Mathf.SmoothDamp(at, 1F, ref v, 1F, Inf, 0.1F);
            Check.That(at > 0F && at < 1F && v > 0F, "moves after the pause: " + Check.Show(at) + ", v " + Check.Show(v));
        }

        // The angle form follows the shortest turn: from 350 towards 10 it goes up through 360.
        [Case]
        static void SmoothDampAngleTakesTheShortestTurn()
        {
            float angleVelocity = 0F;
            float plainVelocity = 0F;
            float angle = Mathf.SmoothDampAngle(350F, 10F, ref angleVelocity, 0.5F, Inf, 0.1F);
            float plain = Mathf.SmoothDamp(350F, 370F, ref plainVelocity, 0.5F, Inf, 0.1F);
            Check.Equal(plain, angle, "SmoothDampAngle(350, 10)");
            Check.Equal(plainVelocity, angleVelocity, "SmoothDampAngle(350, 10) velocity");
            Check.That(angle > 350F, "turns up through 360: " + Check.Show(angle));
        }

        // The short forms run at the frame's deltaTime with no speed limit.
        [Case]
        static void ShortFormsUseTheFramesDeltaTime()
        {
            Host.Frame();
            float dt = Time.deltaTime;
            Check.That(dt > 0F, "a frame passes time: " + Check.Show(dt));
            float shortVelocity = 0.5F;
            float fullVelocity = 0.5F;
            Check.Equal(Mathf.SmoothDamp(1F, 4F, ref fullVelocity, 0.3F, Inf, dt),
                        Mathf.SmoothDamp(1F, 4F, ref shortVelocity, 0.3F), "SmoothDamp at dt " + Check.Show(dt));
            Check.Equal(fullVelocity, shortVelocity, "SmoothDamp velocity at dt " + Check.Show(dt));
            shortVelocity = 0.5F;
            fullVelocity = 0.5F;
            Check.Equal(Mathf.SmoothDampAngle(10F, 300F, ref fullVelocity, 0.3F, Inf, dt),
                        Mathf.SmoothDampAngle(10F, 300F, ref shortVelocity, 0.3F), "SmoothDampAngle at dt " + Check.Show(dt));
            Check.Equal(fullVelocity, shortVelocity, "SmoothDampAngle velocity at dt " + Check.Show(dt));
        }
    }
}
