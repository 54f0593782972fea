using System;
using System.Collections;
using HalvoCases;
using HalvoCases.Engine;
using HalvoEngine;

namespace HalvoCases.Tweens
{
    // Argument tables: MakeArgs, NormalizeArgs, tween ids and the type matching of the list's count.
    public static class TweenTables
    {
        [Case]
        static void MakeArgsPairsKeysWithValues()
        {
            Hashtable empty = PropertyTween.MakeArgs();
            Check.That(empty != null && empty.Count == 0, "an empty array gives an empty table");
            Hashtable two = PropertyTween.MakeArgs("duration", 2F, "name", "slide");
            Check.That(two != null && two.Count == 2 && (float)two["duration"] == 2F && (string)two["name"] == "slide",
                       "pairs become entries");

            Host.StartCapture();
            Hashtable odd = PropertyTween.MakeArgs("duration", 2F, "name");
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.Null(odd, "three elements give no table");
            Check.Equal(1, Occurrences(log, TweenTexts.MakeArgsOddLengthError), "the odd length is logged once: " + log);

            Check.Throws<ArgumentException>(() => PropertyTween.MakeArgs("x", 1F, "x", 2F), "a key given twice");
        }

        [Case]
        static void NormalizeArgsLowersKeysAndMakesFloats()
        {
            var caller = new Hashtable { { "Duration", 2 }, { "DELAY", 0.5 }, { "name", "slide" }, { "Position", Vector3.one } };
            Hashtable normal = PropertyTween.NormalizeArgs(caller);
            Check.That(caller["Duration"] is float && (float)caller["Duration"] == 2F, "the caller's int 2 became the float 2");
            Check.That(caller["DELAY"] is float && (float)caller["DELAY"] == 0.5F, "the caller's double became a float");
            Check.Equal(4, normal.Count, "every entry");
            Check.That(normal["duration"] is float && (float)normal["duration"] == 2F, "duration");
            Check.That(normal["delay"] is float, "delay");
            Check.Equal("slide", normal["name"] as string, "name");
            Check.Equal(Vector3.one, (Vector3)normal["position"], "position");
            Check.That(!normal.Contains("Duration"), "no upper-case key in the result");
            Check.That(!ReferenceEquals(caller, normal), "a new table");
            normal["kind"] = "move";
            Check.That(!caller.Contains("kind"), "later writes go to the result only");

            var twice = new Hashtable { { "Duration", 1F }, { "duration", 2F } };
            Check.Throws<ArgumentException>(() => PropertyTween.NormalizeArgs(twice), "keys that differ only in case");
        }

        // A start pays for its tween's table only: normalising a table seen before makes nothing but the
        // copy (no walker, however many entries), and the apply steps are shared by every tween of a kind.
        [Case]
        static void NormalizingMakesOnlyTheCopyAndStepsAreShared()
        {
            foreach (int entries in new[] { 2, 5, 40 })
            {
                var caller = new Hashtable();
                for (int i = 0; i < entries; ++i)
                    caller["entry" + i] = i % 2 == 0 ? (object)(float)i : "text";
                PropertyTween.NormalizeArgs(caller);
                long before = GC.GetAllocatedBytesForCurrentThread();
                var plain = new Hashtable(entries + 4);
                long copyBytes = GC.GetAllocatedBytesForCurrentThread() - before;
                before = GC.GetAllocatedBytesForCurrentThread();
                Hashtable normal = PropertyTween.NormalizeArgs(caller);
                long spent = GC.GetAllocatedBytesForCurrentThread() - before;
                Check.Equal(copyBytes, spent, entries + " entries: the bytes of the copy alone");
                Check.Equal(entries, normal.Count, entries + " entries: every entry copied");
                Check.Equal(plain.Count, 0, "the plain table stays empty");
            }

            GameObject first = TweenSupport.Object("first");
            GameObject second = TweenSupport.Object("second");
            PropertyTween a = TweenSupport.SetUp(first, "scale", "goal", "scale", Vector3.one);
            PropertyTween b = TweenSupport.SetUp(second, "scale", "goal", "scale", Vector3.zero);
            if (Check.NotNull(a, "the first tween") && Check.NotNull(b, "the second tween") &&
                Check.NotNull(a.apply, "an apply step"))
                Check.That(ReferenceEquals(a.apply, b.apply), "one apply step for both");
            TweenSupport.Clear(first, second);
        }

        // The keys are lowered by the invariant rules: under Turkish rules "EASING" would lose its "i".
        [Case]
        static void KeysAndTypesIgnoreTheCulture()
        {
            foreach (string culture in Cultures.Tested)
                Cultures.Under(culture, () =>
                {
                    Hashtable normal = PropertyTween.NormalizeArgs(new Hashtable { { "EASING", "Linear" }, { "LOOPING", "none" } });
                    Check.That(normal.Contains("easing") && normal.Contains("looping"), culture + ": keys lowered");
                    PropertyTween.tweens.Clear();
                    PropertyTween.tweens.Add(new Hashtable { { "kind", "shake" }, { "method", "position" } });
                    Check.Equal(1, PropertyTween.Count("SHAKEPOSITION"), culture + ": a type in capitals");
                    Check.Equal(1, PropertyTween.Count("ShakeP"), culture + ": a prefix in mixed case");
                    PropertyTween.tweens.Clear();
                });
        }

        [Case]
        static void CountMatchesKindAndMethodPrefixes()
        {
            PropertyTween.tweens.Clear();
            PropertyTween.tweens.Add(new Hashtable { { "kind", "move" }, { "method", "goal" } });
            PropertyTween.tweens.Add(new Hashtable { { "kind", "move" }, { "method", "offset" } });
            PropertyTween.tweens.Add(new Hashtable { { "kind", "scale" }, { "method", "goal" } });
            PropertyTween.tweens.Add(new Hashtable { { "kind", "sound" } });
            var rows = new[]
            {
                new { type = "MOVE", count = 2 },
                new { type = "movegoal", count = 1 },
                new { type = "moveg", count = 1 },
                new { type = "movegoalx", count = 0 },
                new { type = "m", count = 2 },
                new { type = "", count = 4 },
                new { type = "sound", count = 1 },
                new { type = "soundx", count = 0 },
                new { type = "goal", count = 0 },
            };
            foreach (var row in rows)
                Check.Equal(row.count, PropertyTween.Count(row.type), "Count(" + Check.Show(row.type) + ")");
            Check.Equal(0, PropertyTween.Count((string)null), "no type");
            Check.Equal(4, PropertyTween.Count(), "every table");
            PropertyTween.tweens.Clear();
        }

        // The entry points' boxes are shared while they hold the same bits: an equal value gets the kept box, a
        // negative zero or another value one of its own, a NaN is never kept.
        [Case]
        static void BoxedValuesAreSharedWhileTheyHoldTheSameBits()
        {
            var v = new Vector3(1.5F, -2F, 0.25F);
            object first = PropertyTween.Boxed(v);
            Check.That(ReferenceEquals(first, PropertyTween.Boxed(new Vector3(1.5F, -2F, 0.25F))), "an equal vector");
            Check.That(!ReferenceEquals(first, PropertyTween.Boxed(new Vector3(1.5F, -2F, 0.5F))), "another vector");
            object zero = PropertyTween.Boxed(Vector3.zero);
            object negative = PropertyTween.Boxed(new Vector3(-0F, 0F, 0F));
            Check.That(!ReferenceEquals(zero, negative), "a negative zero is its own");
            Check.That(1F / ((Vector3)negative).x < 0F && 1F / ((Vector3)zero).x > 0F, "each keeps its sign");
            object duration = PropertyTween.Boxed(0.3F);
            Check.That(ReferenceEquals(duration, PropertyTween.Boxed(0.3F)) && (float)duration == 0.3F, "an equal number");
            object nan = PropertyTween.Boxed(float.NaN);
            Check.That(float.IsNaN((float)nan) && !ReferenceEquals(nan, PropertyTween.Boxed(float.NaN)), "a NaN is not kept");
            Check.That(ReferenceEquals(first, PropertyTween.Boxed(v)) && (Vector3)first == v, "the first box still holds its value");
        }

        [Case]
        static void IdsAreFifteenCharactersOfOneAlphabet()
        {
            string first = PropertyTween.GenerateId();
            string kept = string.Copy(first);
            string second = PropertyTween.GenerateId();
            Check.Equal(15, first.Length, "the id's length");
            Check.NotEqual(first, second, "two ids");
            var seen = new System.Collections.Generic.HashSet<char>();
            for (int i = 0; i < 400; ++i)
                foreach (char c in PropertyTween.GenerateId())
                    seen.Add(c);
            Check.That(seen.Count <= 60 && seen.Count > 50, "drawn from 60 characters: " + seen.Count);
            Check.Equal(kept, first, "an id stays as it was while later ids are drawn");
            foreach (char c in seen)
                Check.That(c > ' ' && c < 127, "printable: " + (int)c);
        }

        internal static int Occurrences(string text, string part)
        {
            int count = 0;
            for (int at = text.IndexOf(part, StringComparison.Ordinal); at >= 0;
                 at = text.IndexOf(part, at + part.Length, StringComparison.Ordinal))
                ++count;
            return count;
        }
    }
}
