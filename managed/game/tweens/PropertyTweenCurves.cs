using HalvoEngine;

// The easing curves: (start, end, value) to the value to show. Pure functions of their arguments,
// evaluated in double precision and rounded where a value is kept.
public partial class PropertyTween
{
    const float Pi = 3.1415927F;
    const float HalfPi = 1.5707964F;
    const float TwoPi = 6.2831855F;
    const double Overshoot = 1.70158;
    const float ElasticPeriod = 0.3F;

    // One delegate per curve, made once: selecting a curve allocates nothing.
    static readonly EaseCurve[] curves =
    {
        QuadraticIn, QuadraticOut, QuadraticInOut, CubicIn, CubicOut, CubicInOut, QuarticIn, QuarticOut,
        QuarticInOut, QuinticIn, QuinticOut, QuinticInOut, SineIn, SineOut, SineInOut, ExponentialIn,
        ExponentialOut, ExponentialInOut, CircularIn, CircularOut, CircularInOut, Linear, Spring, BounceIn,
        BounceOut, BounceInOut, OvershootIn, OvershootOut, OvershootInOut, ElasticIn, ElasticOut, ElasticInOut,
    };

    // The curve of an ease kind, or null for the punch kind and values outside the table.
    public static EaseCurve CurveOf(EaseKind kind)
    {
        int index = (int)kind;
        return index >= 0 && index < curves.Length ? curves[index] : null;
    }

    static float Span(float start, float end)
    {
        return (float)((double)end - start);
    }

    public static float QuadraticIn(float start, float end, float value)
    {
        double d = Span(start, end);
        return (float)(d * value * value + start);
    }

    public static float QuadraticOut(float start, float end, float value)
    {
        double d = Span(start, end);
        return (float)(-d * value * ((double)value - 2.0) + start);
    }

    public static float QuadraticInOut(float start, float end, float value)
    {
        double d = Span(start, end);
        float w = (float)(value / 0.5);
        if (w < 1F)
            return (float)(d / 2.0 * w * w + start);
        w = (float)(w - 1.0);
        return (float)(-d / 2.0 * ((double)w * (w - 2.0) - 1.0) + start);
    }

    public static float CubicIn(float start, float end, float value)
    {
        double d = Span(start, end);
        return (float)(d * value * value * value + start);
    }

    public static float CubicOut(float start, float end, float value)
    {
        double d = Span(start, end);
        double w = (float)(value - 1.0);
        return (float)(d * (w * w * w + 1.0) + start);
    }

    public static float CubicInOut(float start, float end, float value)
    {
        double d = Span(start, end);
        float w = (float)(value / 0.5);
        if (w < 1F)
            return (float)(d / 2.0 * w * w * w + start);
        double u = (float)(w - 2.0);
        return (float)(d / 2.0 * (u * u * u + 2.0) + start);
    }

    public static float QuarticIn(float start, float end, float value)
    {
        double d = Span(start, end);
        double v = value;
        return (float)(d * v * v * v * v + start);
    }

    public static float QuarticOut(float start, float end, float value)
    {
        double d = Span(start, end);
        double w = (float)(value - 1.0);
        return (float)(-d * (w * w * w * w - 1.0) + start);
    }

    public static float QuarticInOut(float start, float end, float value)
    {
        double d = Span(start, end);
        float w = (float)(value / 0.5);
        if (w < 1F)
            return (float)(d / 2.0 * w * w * w * w + start);
        double u = (float)(w - 2.0);
        return (float)(-d / 2.0 * (u * u * u * u - 2.0) + start);
    }

    public static float QuinticIn(float start, float end, float value)
    {
        double d = Span(start, end);
        double v = value;
        return (float)(d * v * v * v * v * v + start);
    }

    public static float QuinticOut(float start, float end, float value)
    {
        double d = Span(start, end);
        double w = (float)(value - 1.0);
        return (float)(d * (w * w * w * w * w + 1.0) + start);
    }

    public static float QuinticInOut(float start, float end, float value)
    {
        double d = Span(start, end);
        double w = (float)(value / 0.5);
        if (w < 1.0)
            return (float)(d / 2.0 * w * w * w * w * w + start);
        double u = (float)(w - 2.0);
        return (float)(d / 2.0 * (u * u * u * u * u + 2.0) + start);
    }

    public static float SineIn(float start, float end, float value)
    {
        double d = Span(start, end);
        return (float)(-d * Mathf.Cos((float)((double)value * HalfPi)) + d + start);
    }

    public static float SineOut(float start, float end, float value)
    {
        double d = Span(start, end);
        return (float)(d * Mathf.Sin((float)((double)value * HalfPi)) + start);
    }

    public static float SineInOut(float start, float end, float value)
    {
        double d = Span(start, end);
        return (float)(-d / 2.0 * (Mathf.Cos((float)((double)Pi * value)) - 1.0) + start);
    }

    public static float ExponentialIn(float start, float end, float value)
    {
        double d = Span(start, end);
        return (float)(d * Mathf.Pow(2F, (float)(10.0 * ((double)value - 1.0))) + start);
    }

    public static float ExponentialOut(float start, float end, float value)
    {
        double d = Span(start, end);
        return (float)(d * (1.0 - Mathf.Pow(2F, (float)(-10.0 * value))) + start);
    }

    public static float ExponentialInOut(float start, float end, float value)
    {
        double d = Span(start, end);
        float w = (float)(value / 0.5);
        if (w < 1F)
            return (float)(d / 2.0 * Mathf.Pow(2F, (float)(10.0 * (w - 1.0))) + start);
        w = (float)(w - 1.0);
        return (float)(d / 2.0 * (2.0 - Mathf.Pow(2F, (float)(-10.0 * w))) + start);
    }

    public static float CircularIn(float start, float end, float value)
    {
        double d = Span(start, end);
        return (float)(-d * (Mathf.Sqrt((float)(1.0 - (double)value * value)) - 1.0) + start);
    }

    public static float CircularOut(float start, float end, float value)
    {
        double d = Span(start, end);
        double w = (float)(value - 1.0);
        return (float)(d * Mathf.Sqrt((float)(1.0 - w * w)) + start);
    }

    public static float CircularInOut(float start, float end, float value)
    {
        double d = Span(start, end);
        double w = (float)(value / 0.5);
        if (w < 1.0)
            return (float)(-d / 2.0 * (Mathf.Sqrt((float)(1.0 - w * w)) - 1.0) + start);
        double u = (float)(w - 2.0);
        return (float)(d / 2.0 * (Mathf.Sqrt((float)(1.0 - u * u)) + 1.0) + start);
    }

    public static float Linear(float start, float end, float value)
    {
        return Mathf.Lerp(start, end, value);
    }

    public static float Spring(float start, float end, float value)
    {
        double c = Mathf.Clamp01(value);
        double rest = (float)(1.0 - c);
        double swing = Mathf.Sin((float)(c * Pi * (0.2 + 2.5 * c * c * c)));
        double shaped = (float)((swing * Mathf.Pow((float)rest, 2.2F) + c) * (1.0 + 1.2 * rest));
        return (float)(start + (double)Span(start, end) * shaped);
    }

    public static float BounceIn(float start, float end, float value)
    {
        float d = Span(start, end);
        return (float)(d - (double)BounceOut(0F, d, (float)(1.0 - value)) + start);
    }

    public static float BounceOut(float start, float end, float value)
    {
        double d = Span(start, end);
        double w = value;
        if (w < 1.0 / 2.75)
            return (float)(d * (7.5625 * w * w) + start);
        if (w < 2.0 / 2.75)
        {
            double u = (float)(w - 1.5 / 2.75);
            return (float)(d * (7.5625 * u * u + 0.75) + start);
        }
        if (w < 2.5 / 2.75)
        {
            double u = (float)(w - 2.25 / 2.75);
            return (float)(d * (7.5625 * u * u + 0.9375) + start);
        }
        double last = (float)(w - 2.625 / 2.75);
        return (float)(d * (7.5625 * last * last + 0.984375) + start);
    }

    public static float BounceInOut(float start, float end, float value)
    {
        float d = Span(start, end);
        if (value < 0.5F)
            return (float)(BounceIn(0F, d, (float)(2.0 * value)) * 0.5 + start);
        return (float)(BounceOut(0F, d, (float)(2.0 * value - 1.0)) * 0.5 + d * 0.5 + start);
    }

    public static float OvershootIn(float start, float end, float value)
    {
        double d = Span(start, end);
        double v = value;
        return (float)(d * v * v * ((Overshoot + 1.0) * v - Overshoot) + start);
    }

    public static float OvershootOut(float start, float end, float value)
    {
        double d = Span(start, end);
        double w = (float)(value - 1.0);
        return (float)(d * (w * w * ((Overshoot + 1.0) * w + Overshoot) + 1.0) + start);
    }

    public static float OvershootInOut(float start, float end, float value)
    {
        double d = Span(start, end);
        double c = (float)(Overshoot * 1.525);
        double w = (float)(value / 0.5);
        if (w < 1.0)
            return (float)(d / 2.0 * (w * w * ((c + 1.0) * w - c)) + start);
        double u = (float)(w - 2.0);
        return (float)(d / 2.0 * (u * u * ((c + 1.0) * u + c) + 2.0) + start);
    }

    // The elastic curves' swing: amplitude d, period 0.3, phase a quarter period.
    static double ElasticSwing(double w)
    {
        double phase = ElasticPeriod / 4F;
        return Mathf.Sin((float)((w - (float)phase) * TwoPi / ElasticPeriod));
    }

    public static float ElasticIn(float start, float end, float value)
    {
        float d = Span(start, end);
        if (value == 0F)
            return start;
        if (value == 1F)
            return (float)((double)start + d);
        double w = (float)(value - 1.0);
        return (float)(-((double)d * Mathf.Pow(2F, (float)(10.0 * w)) * ElasticSwing(w)) + start);
    }

    public static float ElasticOut(float start, float end, float value)
    {
        float d = Span(start, end);
        if (value == 0F)
            return start;
        if (value == 1F)
            return (float)((double)start + d);
        double v = value;
        return (float)((double)d * Mathf.Pow(2F, (float)(-10.0 * v)) * ElasticSwing(v) + d + start);
    }

    public static float ElasticInOut(float start, float end, float value)
    {
        float d = Span(start, end);
        if (value == 0F)
            return start;
        float w = (float)(value / 0.5);
        if (w == 2F)
            return (float)((double)start + d);
        double u = (float)(w - 1.0);
        if (w < 1F)
            return (float)(-0.5 * ((double)d * Mathf.Pow(2F, (float)(10.0 * u)) * ElasticSwing(u)) + start);
        return (float)((double)d * Mathf.Pow(2F, (float)(-10.0 * u)) * ElasticSwing(u) * 0.5 + d + start);
    }

    // An angle interpolation that goes the shorter way round the circle; not wrapped, not clamped.
    public static float ShortestTurn(float start, float end, float value)
    {
        double diff = (float)((double)end - start);
        if (diff < -180.0)
            return (float)(start + ((360.0 - start) + end) * value);
        if (diff > 180.0)
            return (float)(start - ((360.0 - end) + start) * value);
        return (float)(start + diff * value);
    }

    // A sine of period 0.3 whose envelope halves every 0.1, zero at both ends.
    public static float PunchCurve(float amplitude, float value)
    {
        if (value == 0F || value == 1F)
            return 0F;
        return (float)(amplitude * Mathf.Pow(2F, (float)(-10.0 * value)) *
                       Mathf.Sin((float)((double)value * TwoPi / 0.3F)));
    }
}
