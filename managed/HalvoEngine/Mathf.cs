using System;

namespace HalvoEngine
{
    // Single-precision helpers. Each result is rounded to a float when it is returned or stored; the
    // comparison orders are fixed, so NaN and reversed bounds give the same answers everywhere.
    public static class Mathf
    {
        const float kMinSmoothTime = 1e-04F;
        const float kSquareTerm = 0.48F;
        const float kCubeTerm = 0.235F;

        public static float Sin(float f) { return (float)Math.Sin(f); }
        public static float Cos(float f) { return (float)Math.Cos(f); }
        public static float Tan(float f) { return (float)Math.Tan(f); }
        public static float Asin(float f) { return (float)Math.Asin(f); }
        public static float Acos(float f) { return (float)Math.Acos(f); }
        public static float Sqrt(float f) { return (float)Math.Sqrt(f); }
        public static float Abs(float f) { return Math.Abs(f); }
        public static float Pow(float f, float p) { return (float)Math.Pow(f, p); }
        public static float Floor(float f) { return (float)Math.Floor(f); }

        // Halves go to the even neighbour.
        public static float Round(float f) { return (float)Math.Round((double)f); }

        public static int FloorToInt(float f) { return SaturateToInt(Math.Floor(f)); }
        public static int RoundToInt(float f) { return SaturateToInt(Math.Round((double)f)); }

        // A plain cast gives int.MinValue for NaN and for anything out of range.
        static int SaturateToInt(double d)
        {
            if (double.IsNaN(d))
                return 0;
            if (d >= 2147483647.0)
                return int.MaxValue;
            if (d <= -2147483648.0)
                return int.MinValue;
            return (int)d;
        }

        public static float Min(float a, float b) { return a < b ? a : b; }
        public static int Min(int a, int b) { return a < b ? a : b; }
        public static float Max(float a, float b) { return a > b ? a : b; }
        public static int Max(int a, int b) { return a > b ? a : b; }

        // -0 counts as positive, NaN as negative.
        public static float Sign(float f) { return f >= 0F ? 1F : -1F; }

        // The lower bound is tested first: with min > max a value below min gives min, any other max.
        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        public static int Clamp(int value, int min, int max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        // NaN passes through.
        public static float Clamp01(float value)
        {
            if (value < 0F)
                return 0F;
            if (value > 1F)
                return 1F;
            return value;
        }

        public static float Lerp(float from, float to, float t)
        {
            return from + (to - from) * Clamp01(t);
        }

        // 0 for equal ends and for NaN, where every comparison fails.
        public static float InverseLerp(float from, float to, float value)
        {
            if (from < to)
            {
                if (value < from)
                    return 0F;
                if (value > to)
                    return 1F;
                return (value - from) / (to - from);
            }
            if (from > to)
            {
                if (value < to)
                    return 1F;
                if (value > from)
                    return 0F;
                return 1F - (value - to) / (from - to);
            }
            return 0F;
        }

        public static float Repeat(float t, float length)
        {
            return t - Floor(t / length) * length;
        }

        // The shortest signed turn in degrees, in (-180, 180].
        public static float DeltaAngle(float current, float target)
        {
            float d = Repeat(target - current, 360F);
            if (d > 180F)
                return d - 360F;
            return d;
        }

        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, float.PositiveInfinity,
                              Time.deltaTime);
        }

        // A critically damped follow. Every step's value is stored as a float. With no time passing (a
        // paused game, deltaTime 0) nothing moves: the overshoot test would otherwise divide 0 by 0 and
        // leave the velocity NaN for good.
        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime,
                                       float maxSpeed, float deltaTime)
        {
            if (!(deltaTime > 0F))
                return current;
            smoothTime = Max(kMinSmoothTime, smoothTime);
            float omega = 2F / smoothTime;
            float x = omega * deltaTime;
            float exp = 1F / (1F + x + kSquareTerm * x * x + kCubeTerm * x * x * x);
            float change = current - target;
            float originalTo = target;
            float maxChange = maxSpeed * smoothTime;
            change = Clamp(change, -maxChange, maxChange);
            target = current - change;
            float temp = (currentVelocity + omega * change) * deltaTime;
            currentVelocity = (currentVelocity - omega * temp) * exp;
            float output = target + (change + temp) * exp;
            if ((originalTo - current > 0F) == (output > originalTo))
            {
                output = originalTo;
                currentVelocity = (output - originalTo) / deltaTime;
            }
            return output;
        }

        public static float SmoothDampAngle(float current, float target, ref float currentVelocity,
                                            float smoothTime)
        {
            return SmoothDampAngle(current, target, ref currentVelocity, smoothTime, float.PositiveInfinity,
                                   Time.deltaTime);
        }

        public static float SmoothDampAngle(float current, float target, ref float currentVelocity,
                                            float smoothTime, float maxSpeed, float deltaTime)
        {
            target = current + DeltaAngle(current, target);
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, deltaTime);
        }
    }
}
