using System;
using HalvoCases;
using HalvoEngine;
using static HalvoCases.Tweens.TweenSupport;

namespace HalvoCases.Tweens
{
    // Each kind's set-up: the start and goal it captures and the duration a speed gives.
    public static class TweenSetups
    {
        [Case]
        static void RotationsTakeTheShortWayToAGoal()
        {
            var rows = new[]
            {
                new { start = new Vector3(0F, 350F, 0F), method = "goal", key = "rotation", given = new Vector3(0F, 10F, 0F), goal = new Vector3(0F, 370F, 0F) },
                new { start = new Vector3(0F, 10F, 0F), method = "goal", key = "rotation", given = new Vector3(0F, 350F, 0F), goal = new Vector3(0F, -10F, 0F) },
                new { start = Vector3.zero, method = "goal", key = "rotation", given = new Vector3(0F, 720F, 0F), goal = new Vector3(0F, 360F, 0F) },
                new { start = Vector3.zero, method = "offset", key = "amount", given = new Vector3(0F, 270F, 0F), goal = new Vector3(0F, 270F, 0F) },
                new { start = new Vector3(0F, 30F, 0F), method = "factor", key = "amount", given = new Vector3(0F, 2F, 0F), goal = new Vector3(0F, 750F, 0F) },
            };
            foreach (var row in rows)
            {
                GameObject turned = Object("turned");
                turned.transform.eulerAngles = row.start;
                PropertyTween tween = SetUp(turned, "rotate", row.method, row.key, row.given);
                string label = "rotate " + row.method + " " + TweenPaths.Show(row.given) + " from " + TweenPaths.Show(row.start);
                Near(row.start, tween.vectorValues[0], 1e-3F, label + ": start");
                Near(row.goal, tween.vectorValues[1], 1e-3F, label + ": goal");
                Check.Equal(row.method == "goal" ? 3 : 4, tween.vectorValues.Length, label + ": entries");
                Clear(turned);
            }

            GameObject quarter = Object("quarter turn");
            PropertyTween timed = SetUp(quarter, "rotate", "goal", "y", 90F, "speed", 30F);
            Check.Near(3.0, timed.duration, 1e-5, "90 degrees at 30 a second");
            Clear(quarter);
        }

        // A set-up takes the array of a tween that has gone, cleared as a new one, and makes none.
        [Case]
        static void SetUpsTakeTheArraysOfGoneTweensCleared()
        {
            GameObject ran = Object("ran");
            PropertyTween.StartMoveOffsetTween(ran, PropertyTween.MakeArgs("amount", new Vector3(4F, 5F, 6F), "duration", 0.1F));
            Steps.Frames(2);
            PropertyTween running = ran.GetComponent<PropertyTween>();
            Vector3[] used = running != null ? running.vectorValues : null;
            Check.That(used != null && used.Length == 5 && used[2] != Vector3.zero, "the run's array holds its values");
            Steps.Seconds(0.2F);
            Check.Equal(0, PropertyTween.Count(ran), "the run went");

            GameObject next = Object("next");
            PropertyTween later = Start(next, "move", "offset", "amount", new Vector3(1F, 2F, 3F), "delay", Waiting);
            // The object's transform is made on its first use, which the set-up's bytes are not about.
            Check.Equal(Vector3.zero, next.transform.position, "at the origin");
            long before = GC.GetAllocatedBytesForCurrentThread();
            later.SelectSteps();
            long spent = GC.GetAllocatedBytesForCurrentThread() - before;
            Check.That(ReferenceEquals(used, later.vectorValues), "the gone run's array serves the set-up");
            Check.Equal(0L, spent, "the set-up made no array");
            for (int i = 0; i < 5; ++i)
                Near(i == 1 ? new Vector3(1F, 2F, 3F) : Vector3.zero, later.vectorValues[i], 0F, "entry " + i + " as a new array's");
            Clear(ran, next);
        }

        [Case]
        static void MovesFindTheirGoals()
        {
            GameObject moved = Object("moved");
            PropertyTween offset = SetUp(moved, "move", "offset", "amount", new Vector3(1F, 2F, 3F), "speed", 2F);
            Near(new Vector3(1F, 2F, 3F), offset.vectorValues[1], 1e-6F, "offset goal");
            Check.Near(Math.Sqrt(14.0) / 2.0, offset.duration, 1e-5, "the duration from the speed");
            Check.Equal(5, offset.vectorValues.Length, "relative entries");
            Clear(moved);

            moved = Object("moved");
            moved.transform.position = new Vector3(1F, 1F, 1F);
            PropertyTween factor = SetUp(moved, "move", "factor", "y", 2F, "facepath", true);
            Near(new Vector3(1F, 3F, 1F), factor.vectorValues[1], 1e-6F, "factor adds like offset");
            Check.Equal(factor.vectorValues[1], (Vector3)factor.args["lookat"], "facing the way writes the goal as lookat");
            Clear(moved);

            GameObject parent = Object("parent");
            GameObject child = Object("child");
            GameObject marker = Object("marker");
            parent.transform.position = new Vector3(10F, 0F, 0F);
            child.transform.parent = parent.transform;
            child.transform.localPosition = new Vector3(1F, 0F, 0F);
            marker.transform.position = new Vector3(0F, 4F, 0F);
            PropertyTween local = SetUp(child, "move", "goal", "position", marker.transform, "local", true, "x", 9F);
            Near(new Vector3(1F, 0F, 0F), local.vectorValues[0], 1e-5F, "a local start");
            Near(new Vector3(0F, 4F, 0F), local.vectorValues[1], 1e-5F, "the marker's world position, x not read");
            Check.That(!local.args.Contains("lookat"), "no facing without facepath");
            Clear(parent, marker);

            moved = Object("moved");
            moved.transform.position = new Vector3(1F, 2F, 3F);
            PropertyTween axis = SetUp(moved, "move", "goal", "y", 5F);
            Near(new Vector3(1F, 5F, 3F), axis.vectorValues[1], 1e-6F, "only y given");
            Clear(moved);
        }

        [Case]
        static void PathsGainControlPoints()
        {
            GameObject moved = Object("on a path");
            PropertyTween tween = SetUp(moved, "move", "goal", "path", new[] { new Vector3(1F, 0F, 0F), new Vector3(2F, 0F, 0F) });
            Vector3[] expected = { new Vector3(-1F, 0F, 0F), Vector3.zero, new Vector3(1F, 0F, 0F), new Vector3(2F, 0F, 0F), new Vector3(3F, 0F, 0F) };
            if (Check.Equal(expected.Length, tween.vectorValues.Length, "the object's position added"))
                for (int i = 0; i < expected.Length; ++i)
                    Check.Equal(expected[i], tween.vectorValues[i], "entry " + i);
            Check.NotNull(tween.pathCurve, "a path curve");
            Check.That(!ReferenceEquals(tween.pathCurve.points, tween.vectorValues), "the curve has its own copy");
            Clear(moved);

            moved = Object("on a path");
            PropertyTween notFromHere = SetUp(moved, "move", "goal", "fromcurrent", false,
                "path", new[] { new Vector3(1F, 0F, 0F), new Vector3(2F, 0F, 0F) }, "speed", 0.5F);
            Check.Equal(4, notFromHere.vectorValues.Length, "n + 2 without the object's position");
            Check.Near(2.0 * PropertyTween.MeasurePath(notFromHere.vectorValues), notFromHere.duration, 1e-4, "the measured length at speed 0.5");
            Clear(moved);

            moved = Object("round");
            GameObject[] marks = { Object("a"), Object("b"), Object("c") };
            marks[0].transform.position = new Vector3(1F, 0F, 0F);
            marks[1].transform.position = new Vector3(0F, 1F, 0F);
            marks[2].transform.position = Vector3.zero;
            Transform[] loop = { marks[0].transform, marks[1].transform, marks[2].transform };
            PropertyTween closed = SetUp(moved, "move", "goal", "path", loop);
            // (0,0,0) (1,0,0) (0,1,0) (0,0,0): the path ends where it began, so the ends wrap.
            Check.Equal(6, closed.vectorValues.Length, "the object's position added");
            Check.Equal(new Vector3(0F, 1F, 0F), closed.vectorValues[0], "the start control from the far end");
            Check.Equal(new Vector3(1F, 0F, 0F), closed.vectorValues[5], "the end control from the near end");
            Clear(moved, marks[0], marks[1], marks[2]);
        }

        // A path of one point or none is an error; the tween is disposed and gone after the frame.
        [Case]
        static void ShortMovePathsAreDropped()
        {
            var rows = new[]
            {
                new { path = new[] { new Vector3(1F, 0F, 0F) }, text = TweenTexts.PathOnePointError },
                new { path = new Vector3[0], text = TweenTexts.PathEmptyError },
            };
            foreach (var row in rows)
            {
                GameObject moved = Object("short path");
                Host.StartCapture();
                PropertyTween tween = Start(moved, "move", "goal", "path", row.path);
                Host.Frame();
                string log = TakeLog();
                Check.Equal(1, TweenTables.Occurrences(log, row.text), row.path.Length + " points logged once: " + log);
                Check.Equal(0, TweenTables.Occurrences(log, TweenTexts.NoApplyStepWarning), "no further warning");
                Check.Null(tween, row.path.Length + " points: the component is gone");
                Check.Equal(0, PropertyTween.Count(), row.path.Length + " points: the table is gone");
                Clear(moved);
            }
        }

        [Case]
        static void ScalesAndLooks()
        {
            var rows = new[]
            {
                new { method = "factor", start = new Vector3(1F, 3F, 5F), pairs = new object[] { "amount", new Vector3(2F, 2F, 1F) }, goal = new Vector3(2F, 6F, 5F) },
                new { method = "factor", start = new Vector3(1F, 3F, 5F), pairs = new object[] { "y", 2F }, goal = new Vector3(1F, 6F, 5F) },
                new { method = "offset", start = Vector3.one, pairs = new object[] { "x", 1F }, goal = new Vector3(2F, 1F, 1F) },
                new { method = "goal", start = Vector3.one, pairs = new object[] { "scale", new Vector3(4F, 5F, 6F), "x", 9F }, goal = new Vector3(4F, 5F, 6F) },
            };
            foreach (var row in rows)
            {
                GameObject scaled = Object("scaled");
                scaled.transform.localScale = row.start;
                PropertyTween tween = SetUp(scaled, "scale", row.method, row.pairs);
                Check.Equal(row.start, tween.vectorValues[0], "scale " + row.method + " start");
                Near(row.goal, tween.vectorValues[1], 1e-6F, "scale " + row.method + " goal");
                Clear(scaled);
            }

            GameObject looking = Object("looking");
            GameObject seen = Object("seen");
            seen.transform.position = new Vector3(10F, 0F, 0F);
            looking.transform.eulerAngles = new Vector3(0F, 0F, 20F);
            PropertyTween look = SetUp(looking, "look", "goal", "lookat", seen.transform, "axis", "y");
            Near(new Vector3(0F, 0F, 20F), look.vectorValues[0], 1e-3F, "the start angles");
            Near(new Vector3(0F, 90F, 20F), look.vectorValues[1], 1e-3F, "only the y angle turns");
            Near(new Vector3(0F, 0F, 20F), looking.transform.eulerAngles, 1e-3F, "the object is turned back");
            Clear(looking, seen);

            looking = Object("looking");
            Host.StartCapture();
            PropertyTween blind = SetUp(looking, "look", "goal");
            Host.Frame();
            Check.Equal(1, TweenTables.Occurrences(TakeLog(), TweenTexts.LookSetupNoTargetError), "no lookat logged");
            Check.Null(blind, "the look without a target is gone");
            Clear(looking);
        }

        [Case]
        static void ShakesAndPunchesReadTheirAmount()
        {
            GameObject shaken = Object("shaken");
            shaken.transform.position = new Vector3(1F, 2F, 3F);
            PropertyTween shake = SetUp(shaken, "shake", "position", "y", 0.5F, "speed", 4F);
            Check.Equal(4, shake.vectorValues.Length, "shake position entries");
            Check.Equal(new Vector3(1F, 2F, 3F), shake.vectorValues[0], "the start");
            Check.Equal(new Vector3(0F, 0.5F, 0F), shake.vectorValues[1], "only y");
            Check.Equal(1F, shake.duration, "speed does not touch a shake");
            Clear(shaken);

            GameObject punched = Object("punched");
            punched.transform.localScale = new Vector3(2F, 2F, 2F);
            PropertyTween scale = SetUp(punched, "punch", "scale", "amount", new Vector3(1F, 1F, 0F));
            Check.Equal(new Vector3(2F, 2F, 2F), scale.vectorValues[0], "punch scale start");
            Check.Equal(new Vector3(1F, 1F, 0F), scale.vectorValues[1], "punch scale amount");
            Check.Equal(Vector3.zero, scale.vectorValues[2], "nothing stepped yet");
            Clear(punched);

            punched = Object("punched");
            PropertyTween rotation = SetUp(punched, "punch", "rotation", "amount", new Vector3(0F, 30F, 0F), "x", 10F);
            Check.Equal(new Vector3(0F, 30F, 0F), rotation.vectorValues[1], "amount wins over x");
            Check.Equal(4, rotation.vectorValues.Length, "punch rotation entries");
            Clear(punched);
        }

        [Case]
        static void ColoursOverrideTheirGoal()
        {
            var rows = new[]
            {
                new { pairs = new object[] { "color", new Color(1F, 0F, 0F, 1F), "a", 0.5F, "alpha", 0.2F }, goal = new Color(1F, 0F, 0F, 0.2F) },
                new { pairs = new object[] { "amount", 0.3F, "a", 0.6F }, goal = new Color(0F, 0F, 0F, 0.3F) },
                new { pairs = new object[] { "g", 0.25F }, goal = new Color(0F, 0.25F, 0F, 0F) },
            };
            foreach (var row in rows)
            {
                GameObject plain = Object("no colour source");
                PropertyTween tween = SetUp(plain, "color", "goal", row.pairs);
                Check.Equal(1, tween.colorValues.GetLength(0), "one row without a colour source");
                Check.Equal(new Color(0F, 0F, 0F, 0F), tween.colorValues[0, 0], "a clear start");
                Check.Equal(row.goal, tween.colorValues[0, 1], "the goal");
                Clear(plain);
            }
        }

        // A speed that is no positive number is warned about and the given duration kept.
        [Case]
        static void BadSpeedsKeepTheDuration()
        {
            foreach (float speed in new[] { 0F, -2F, float.NaN, float.PositiveInfinity })
            {
                var rows = new[]
                {
                    new { kind = "move", method = "offset", pairs = new object[] { "amount", Vector3.one, "speed", speed, "duration", 3F } },
                    new { kind = "scale", method = "goal", pairs = new object[] { "scale", Vector3.one * 2F, "speed", speed, "duration", 3F } },
                    new { kind = "value", method = "number", pairs = new object[] { "origin", 0F, "goal", 5F, "speed", speed, "duration", 3F } },
                };
                foreach (var row in rows)
                {
                    GameObject moved = Object("moved");
                    Host.StartCapture();
                    PropertyTween tween = SetUp(moved, row.kind, row.method, row.pairs);
                    string log = TakeLog();
                    string label = row.kind + " at speed " + Check.Show(speed);
                    Check.Equal(3F, tween.duration, label + ": the duration kept");
                    Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.SpeedWarning), label + ": warned");
                    Clear(moved);
                }
            }
        }

        // A set-up that meets an entry of the wrong type logs once and drops the tween.
        [Case]
        static void WrongEntryTypesDropTheTween()
        {
            var rows = new[]
            {
                new { kind = "move", method = "goal", pairs = new object[] { "x", "far" } },
                new { kind = "scale", method = "factor", pairs = new object[] { "amount", 2F } },
                new { kind = "value", method = "number", pairs = new object[] { "origin", 0F, "goal", Vector3.one, "onstep", "TweenStepped" } },
                new { kind = "look", method = "goal", pairs = new object[] { "lookat", Vector3.one, "axis", 3F } },
            };
            foreach (var row in rows)
            {
                GameObject moved = Object("moved");
                Host.StartCapture();
                PropertyTween tween = Start(moved, row.kind, row.method, row.pairs);
                Host.Frame();
                Host.Frame();
                string log = TakeLog();
                Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.StepFailedError), row.kind + ": one error: " + log);
                Check.Null(tween, row.kind + ": the component is gone");
                Check.Equal(0, PropertyTween.Count(), row.kind + ": the table is gone");
                Clear(moved);
            }
        }
    }
}
