using System;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Tweens
{
    // The easing curves against hand-worked values, their ends, and the ease-kind table.
    public static class TweenCurves
    {
        struct Row
        {
            public string name;
            public PropertyTween.EaseCurve curve;
            public float start, end, value, expected, tolerance;

            public Row(string name, PropertyTween.EaseCurve curve, float start, float end, float value, float expected,
                       float tolerance)
            {
                this.name = name;
                this.curve = curve;
                this.start = start;
                this.end = end;
                this.value = value;
                this.expected = expected;
                this.tolerance = tolerance;
            }
        }

        static readonly Row[] worked =
        {
            new Row("BounceOut 0.2", PropertyTween.BounceOut, 0F, 1F, 0.2F, 0.3025F, 1e-6F),
            new Row("BounceOut 0.5", PropertyTween.BounceOut, 0F, 1F, 0.5F, 0.765625F, 1e-6F),
            new Row("BounceOut 1", PropertyTween.BounceOut, 0F, 1F, 1F, 1F, 1e-6F),
            new Row("BounceIn 0", PropertyTween.BounceIn, 0F, 1F, 0F, 0F, 1e-6F),
            new Row("ElasticOut 0.1", PropertyTween.ElasticOut, 0F, 1F, 0.1F, 1.25F, 1e-6F),
            new Row("ElasticOut 0.5", PropertyTween.ElasticOut, 0F, 1F, 0.5F, 1.015625F, 1e-6F),
            new Row("OvershootIn 0.5", PropertyTween.OvershootIn, 0F, 1F, 0.5F, -0.0876975F, 1e-6F),
            new Row("Spring 0.25", PropertyTween.Spring, 0F, 1F, 0.25F, 0.66334F, 2e-5F),
            new Row("Spring 0.5", PropertyTween.Spring, 0F, 1F, 0.5F, 1.05102F, 2e-5F),
            new Row("Spring 1", PropertyTween.Spring, 0F, 1F, 1F, 1F, 0F),
            // Only Linear and Spring clamp their value; the others extrapolate.
            new Row("QuadraticIn 2", PropertyTween.QuadraticIn, 3F, 5F, 2F, 11F, 0F),
            new Row("Linear 2", PropertyTween.Linear, 3F, 5F, 2F, 5F, 0F),
            new Row("Linear -1", PropertyTween.Linear, 3F, 5F, -1F, 3F, 0F),
            new Row("Spring 1.5", PropertyTween.Spring, 0F, 1F, 1.5F, 1F, 0F),
            // The exponential curves miss their ends by a 1024th of the span.
            new Row("ExponentialIn 0", PropertyTween.ExponentialIn, 2F, 6F, 0F, 2F + 4F / 1024F, 1e-6F),
            new Row("ExponentialOut 1", PropertyTween.ExponentialOut, 2F, 6F, 1F, 2F + 4F * 1023F / 1024F, 1e-6F),
            new Row("ElasticIn 0", PropertyTween.ElasticIn, 2F, 6F, 0F, 2F, 0F),
            new Row("ElasticIn 1", PropertyTween.ElasticIn, 2F, 6F, 1F, 6F, 0F),
            new Row("ElasticOut 1", PropertyTween.ElasticOut, 2F, 6F, 1F, 6F, 0F),
            new Row("ElasticInOut 1", PropertyTween.ElasticInOut, 2F, 6F, 1F, 6F, 0F),
            new Row("QuadraticOut 0.5", PropertyTween.QuadraticOut, 0F, 1F, 0.5F, 0.75F, 1e-6F),
            new Row("QuadraticInOut 0.25", PropertyTween.QuadraticInOut, 0F, 1F, 0.25F, 0.125F, 1e-6F),
            new Row("QuadraticInOut 0.75", PropertyTween.QuadraticInOut, 0F, 1F, 0.75F, 0.875F, 1e-6F),
            new Row("CubicInOut 0.75", PropertyTween.CubicInOut, 0F, 1F, 0.75F, 0.9375F, 1e-6F),
            new Row("QuarticOut 0.5", PropertyTween.QuarticOut, 0F, 1F, 0.5F, 0.9375F, 1e-6F),
            new Row("QuinticIn 0.5", PropertyTween.QuinticIn, 0F, 32F, 0.5F, 1F, 1e-6F),
            new Row("SineInOut 0.5", PropertyTween.SineInOut, 0F, 1F, 0.5F, 0.5F, 1e-6F),
            new Row("SineOut 1", PropertyTween.SineOut, 0F, 1F, 1F, 1F, 1e-6F),
            new Row("CircularOut 0", PropertyTween.CircularOut, 0F, 1F, 0F, 0F, 1e-6F),
            new Row("CircularInOut 0.5", PropertyTween.CircularInOut, 0F, 1F, 0.5F, 0.5F, 1e-6F),
            new Row("ExponentialInOut 0.5", PropertyTween.ExponentialInOut, 0F, 1F, 0.5F, 0.5F, 1e-6F),
            new Row("BounceInOut 0.5", PropertyTween.BounceInOut, 0F, 1F, 0.5F, 0.5F, 1e-6F),
            new Row("OvershootOut 1", PropertyTween.OvershootOut, 0F, 1F, 1F, 1F, 1e-6F),
            new Row("OvershootInOut 0.5", PropertyTween.OvershootInOut, 0F, 1F, 0.5F, 0.5F, 1e-6F),
            new Row("ShortestTurn 350 10", PropertyTween.ShortestTurn, 350F, 10F, 0.5F, 360F, 0F),
            new Row("ShortestTurn 10 350", PropertyTween.ShortestTurn, 10F, 350F, 0.5F, 0F, 0F),
            new Row("ShortestTurn 10 100", PropertyTween.ShortestTurn, 10F, 100F, 0.5F, 55F, 0F),
            new Row("ShortestTurn 0 720", PropertyTween.ShortestTurn, 0F, 720F, 1F, 360F, 0F),
        };

        [Case]
        static void WorkedValues()
        {
            foreach (Row row in worked)
                Check.Near(row.expected, row.curve(row.start, row.end, row.value), row.tolerance, row.name);
        }

        [Case]
        static void PunchCurveDecays()
        {
            Check.Near(0.4330127, PropertyTween.PunchCurve(1F, 0.1F), 1e-6, "PunchCurve 0.1");
            Check.Near(-0.0270633, PropertyTween.PunchCurve(1F, 0.5F), 1e-6, "PunchCurve 0.5");
            Check.Equal(0F, PropertyTween.PunchCurve(3F, 0F), "at 0");
            Check.Equal(0F, PropertyTween.PunchCurve(3F, 1F), "at 1");
            Check.Equal(0F, PropertyTween.PunchCurve(0F, 0.3F), "amplitude 0");
        }

        // Every kind names the curve of its member's name; a span of zero stays at the start everywhere.
        [Case]
        static void KindsSelectTheirCurves()
        {
            string[] names = Enum.GetNames(typeof(PropertyTween.EaseKind));
            Check.Equal(33, names.Length, "32 curves and the punch kind");
            for (int kind = 0; kind < 32; ++kind)
            {
                PropertyTween.EaseCurve curve = PropertyTween.CurveOf((PropertyTween.EaseKind)kind);
                if (!Check.NotNull(curve, "kind " + kind))
                    continue;
                Check.Equal(names[kind], curve.Method.Name, "kind " + kind + "'s curve");
                foreach (float v in new[] { 0F, 0.3F, 0.5F, 0.9F, 1F })
                    Check.Equal(2.5F, curve(2.5F, 2.5F, v), names[kind] + " with start = end at " + v);
            }
            Check.Equal(32, (int)PropertyTween.EaseKind.Punch, "the punch kind");
            Check.Null(PropertyTween.CurveOf(PropertyTween.EaseKind.Punch), "the punch kind selects no curve");
            Check.Null(PropertyTween.CurveOf((PropertyTween.EaseKind)(-1)), "below the table");
            Check.Null(PropertyTween.CurveOf((PropertyTween.EaseKind)40), "above the table");
        }

        // Each curve starts at its start and ends at its end, within the exponential curves' 1024th.
        [Case]
        static void CurvesRunFromStartToEnd()
        {
            for (int kind = 0; kind < 32; ++kind)
            {
                PropertyTween.EaseCurve curve = PropertyTween.CurveOf((PropertyTween.EaseKind)kind);
                double tolerance = kind >= 15 && kind <= 17 ? 10.0 / 1024 + 1e-5 : 1e-5;
                Check.Near(-4.0, curve(-4F, 6F, 0F), tolerance, curve.Method.Name + " at 0");
                Check.Near(6.0, curve(-4F, 6F, 1F), tolerance, curve.Method.Name + " at 1");
            }
        }

        [Case]
        static void DefaultsAndScreenSizes()
        {
            Check.Equal(1F, TweenDefaults.duration, "duration");
            Check.Equal(0F, TweenDefaults.delay, "delay");
            Check.Equal(PropertyTween.EaseKind.ExponentialOut, TweenDefaults.easing, "easing");
            Check.Equal((PropertyTween.ColorSlot)0, TweenDefaults.colorSlot, "colour slot");
            Check.Equal(false, TweenDefaults.isLocal, "local");
            Check.Equal(false, TweenDefaults.useRealtime, "real time");
            Check.Equal(1, TweenDefaults.space, "space");
            Check.Equal(new Color(1F, 1F, 1F, 1F), TweenDefaults.gizmoColor, "gizmo colour");
            Check.Equal(0.05F, TweenDefaults.dampFactor, "damp factor");
            Check.Equal(TweenDefaults.dampFactor, TweenDefaults.dampTime, "damp time");
            Check.Equal(999999, TweenDefaults.fadeDepth, "fade depth");
            Check.Equal(0.05F, TweenDefaults.lookAhead, "look-ahead");
            Check.Equal(new Vector3(0F, 1F, 0F), TweenDefaults.up, "up");

            var blank = new ScreenSizeScale();
            Check.That(blank.width == 0 && blank.height == 0 && blank.scale == 0F, "a new record is (0, 0, 0)");
            var ipad = new ScreenSizeScale { width = 1024, height = 768, scale = 2F };
            Check.That(ipad.Matches(1024, 768), "matches its own size");
            Check.That(!ipad.Matches(768, 1024), "not the turned size");
        }
    }
}
