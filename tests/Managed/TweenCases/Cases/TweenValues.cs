using System.Collections;
using HalvoCases;
using HalvoEngine;
using static HalvoCases.Tweens.TweenSupport;

namespace HalvoCases.Tweens
{
    // Value tweens: the eased value each step hands over as onstepargs, and the duration from a speed.
    public static class TweenValues
    {
        static object Stepped(PropertyTween tween, float progress)
        {
            tween.progress = progress;
            tween.apply(tween);
            return tween.args["onstepargs"];
        }

        [Case]
        static void StepsHandOverTheEasedValue()
        {
            GameObject holder = Object("values");
            var rows = new[]
            {
                new { method = "rect", origin = (object)new Rect(0F, 0F, 10F, 10F), goal = (object)new Rect(10F, 0F, 20F, 10F), half = (object)new Rect(5F, 0F, 15F, 10F) },
                new { method = "number", origin = (object)2F, goal = (object)4F, half = (object)3F },
                new { method = "vector2", origin = (object)new Vector2(0F, 2F), goal = (object)new Vector2(4F, 0F), half = (object)new Vector2(2F, 1F) },
                new { method = "vector3", origin = (object)Vector3.zero, goal = (object)new Vector3(2F, 4F, 6F), half = (object)new Vector3(1F, 2F, 3F) },
                new { method = "color", origin = (object)new Color(0F, 0F, 0F, 0F), goal = (object)new Color(1F, 0.5F, 0F, 1F), half = (object)new Color(0.5F, 0.25F, 0F, 0.5F) },
            };
            foreach (var row in rows)
            {
                PropertyTween tween = SetUp(holder, "value", row.method, "origin", row.origin, "goal", row.goal, "easing", "Linear");
                if (!Check.NotNull(tween.apply, row.method + ": an apply step"))
                    continue;
                Check.Equal(row.half, Stepped(tween, 0.5F), row.method + " half way");
                Check.Equal(row.origin, Stepped(tween, 0F), row.method + " at the start");
                Check.Equal(row.goal, Stepped(tween, 1F), row.method + " at the end");
                Clear();
            }
            Clear(holder);
        }

        // Whatever the curve makes of progress 1, the last value is the goal itself; at 0 it is the
        // curve's own value (no forced copy of the origin).
        [Case]
        static void TheEndIsTheGoalExactly()
        {
            GameObject holder = Object("values");
            PropertyTween number = SetUp(holder, "value", "number", "origin", 0.1F, "goal", 0.7F, "easing", "ElasticOut");
            Check.Equal(0.7F, (float)Stepped(number, 1F), "ElasticOut's goal");
            Clear();
            PropertyTween exponential = SetUp(holder, "value", "vector3", "origin", Vector3.zero, "goal", Vector3.one,
                                              "easing", PropertyTween.EaseKind.ExponentialIn);
            Check.Equal(Vector3.one, (Vector3)Stepped(exponential, 1F), "ExponentialIn's goal");
            Check.Equal(new Vector3(1F / 1024F, 1F / 1024F, 1F / 1024F), (Vector3)Stepped(exponential, 0F), "the eased origin at 0");
            Clear(holder);
        }

        [Case]
        static void SpeedGivesTheDuration()
        {
            GameObject holder = Object("values");
            var rows = new[]
            {
                new { method = "number", origin = (object)0F, goal = (object)10F, speed = 4F, duration = 2.5F },
                new { method = "number", origin = (object)10F, goal = (object)0F, speed = 4F, duration = 2.5F },
                new { method = "vector2", origin = (object)Vector2.zero, goal = (object)new Vector2(3F, 4F), speed = 5F, duration = 1F },
                new { method = "vector3", origin = (object)Vector3.zero, goal = (object)new Vector3(0F, 3F, 4F), speed = 10F, duration = 0.5F },
                new { method = "color", origin = (object)Color.black, goal = (object)Color.white, speed = 4F, duration = 1F },
                new { method = "rect", origin = (object)new Rect(0F, 0F, 1F, 1F), goal = (object)new Rect(8F, 0F, 1F, 1F), speed = 4F, duration = 1F },
            };
            foreach (var row in rows)
            {
                PropertyTween tween = SetUp(holder, "value", row.method, "origin", row.origin, "goal", row.goal, "speed", row.speed);
                Check.Near(row.duration, tween.duration, 1e-6, row.method + " from " + Check.Show(row.origin) + " at speed " + row.speed);
                Clear();
            }
            Clear(holder);
        }
    }
}
