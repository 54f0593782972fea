using System.Collections;
using HalvoCases;
using HalvoEngine;
using static HalvoCases.Tweens.TweenSupport;

namespace HalvoCases.Tweens
{
    // The list of tweens: registering, counting, stopping, and tables that leave with their component.
    public static class TweenRegistry
    {
        [Case]
        static void RegisterFillsIdAndTarget()
        {
            GameObject target = Object("target");
            PropertyTween first = Start(target, "value", "number", "origin", 0F, "goal", 1F, "delay", Waiting, "name", "one");
            PropertyTween second = Start(target, "value", "number", "origin", 5F, "goal", 6F, "delay", Waiting);
            if (Check.NotNull(first, "the first tween") && Check.NotNull(second, "the second tween"))
            {
                Check.Equal(15, (first.args["id"] as string ?? "").Length, "a generated id");
                Check.Equal(first.args["id"] as string, first.id, "the component's id");
                Check.That(ReferenceEquals(first.args["target"], target), "the target stored");
                Check.That(!ReferenceEquals(first.args, second.args), "each tween its own table");
                Check.That(ReferenceEquals(PropertyTween.tweens[0], second.args), "the newest first");
                Check.Equal("one", first.tweenName, "the name");
                Check.Equal(1F, first.duration, "the default duration");
                Check.Equal(PropertyTween.EaseKind.ExponentialOut, first.easeKind, "the default ease");
                Check.Equal(TransformSpace.Local, first.spaceKind, "the default space");
            }
            Check.Equal(2, PropertyTween.Count(target), "two components");
            Check.Equal(2, PropertyTween.Count(target, "VALUE"), "both of kind value");
            Check.Equal(0, PropertyTween.Count(target, "valuenumberx"), "a type longer than kind and method");
            Clear(target);
        }

        [Case]
        static void EnumerationEntriesParseOrFallBack()
        {
            GameObject target = Object("target");
            var rows = new[]
            {
                new { key = "easing", value = (object)"bounceout", warning = (string)null, expected = (object)PropertyTween.EaseKind.BounceOut },
                new { key = "easing", value = (object)"Wobble", warning = TweenTexts.EaseKindParseWarning, expected = (object)PropertyTween.EaseKind.ExponentialOut },
                new { key = "easing", value = (object)3F, warning = TweenTexts.EaseKindParseWarning, expected = (object)PropertyTween.EaseKind.ExponentialOut },
                new { key = "looping", value = (object)"BACKANDFORTH", warning = (string)null, expected = (object)PropertyTween.LoopKind.BackAndForth },
                new { key = "looping", value = (object)"pingpong", warning = TweenTexts.LoopKindParseWarning, expected = (object)PropertyTween.LoopKind.None },
                new { key = "looping", value = (object)PropertyTween.LoopKind.Restart, warning = (string)null, expected = (object)PropertyTween.LoopKind.Restart },
                new { key = "colorslot", value = (object)"_specCOLOR", warning = (string)null, expected = (object)PropertyTween.ColorSlot._SpecColor },
                new { key = "colorslot", value = (object)"_Tint", warning = TweenTexts.ColorSlotParseWarning, expected = (object)(PropertyTween.ColorSlot)0 },
                new { key = "space", value = (object)"world", warning = (string)null, expected = (object)TransformSpace.World },
                new { key = "space", value = (object)"1", warning = TweenTexts.SpaceParseWarning, expected = (object)TransformSpace.Local },
            };
            foreach (string culture in new[] { "", "tr-TR" })
                foreach (var row in rows)
                    HalvoCases.Engine.Cultures.Under(culture, () =>
                    {
                        Host.StartCapture();
                        PropertyTween tween = Start(target, "value", "number", "origin", 0F, "goal", 1F, "delay", Waiting, row.key, row.value);
                        string log = TakeLog();
                        string label = culture + " " + row.key + " " + Check.Show(row.value);
                        object read = row.key == "easing" ? (object)tween.easeKind : row.key == "looping" ? (object)tween.loopKind
                                    : row.key == "colorslot" ? (object)tween.colorSlot : tween.spaceKind;
                        Check.Equal(row.expected, read, label);
                        if (row.warning != null)
                            Check.Equal(1, TweenTables.Occurrences(log, row.warning), label + ": warned: " + log);
                        else
                            Check.Equal("", log, label + ": nothing logged");
                        Clear();
                    });
            Clear(target);
        }

        [Case]
        static void StopsFindTheirTweens()
        {
            GameObject first = Object("first");
            GameObject second = Object("second");
            GameObject child = Object("child");
            child.transform.parent = first.transform;
            Start(first, "value", "number", "origin", 0F, "goal", 1F, "delay", Waiting, "name", "a");
            Start(first, "value", "vector3", "origin", Vector3.zero, "goal", Vector3.one, "delay", Waiting, "name", "b");
            Start(second, "value", "number", "origin", 0F, "goal", 1F, "delay", Waiting, "name", "a");
            Start(child, "value", "number", "origin", 0F, "goal", 1F, "delay", Waiting, "name", "a");
            Check.Equal(4, PropertyTween.Count(), "four tables");
            Check.Equal(3, PropertyTween.Count("valuenumber"), "three number tweens");

            PropertyTween.StopByName(first, "a", true);
            Host.Frame();
            Check.Equal(1, PropertyTween.Count(first), "StopByName with children leaves b on the first object");
            Check.Equal(0, PropertyTween.Count(child), "and stops the child's");
            Check.Equal(2, PropertyTween.Count(), "two tables left");

            PropertyTween.StopAllOfType("valuevector3");
            Host.Frame();
            Check.Equal(0, PropertyTween.Count(first), "StopAllOfType");
            Check.Equal(1, PropertyTween.Count(), "one table left");

            Start(first, "value", "number", "origin", 0F, "goal", 1F, "delay", Waiting);
            Start(first, "value", "number", "origin", 0F, "goal", 2F, "delay", Waiting);
            PropertyTween.StopAll();
            Host.Frame();
            Check.Equal(0, PropertyTween.Count(), "StopAll empties the list");
            Check.Equal(0, PropertyTween.Count(first) + PropertyTween.Count(second), "and stops every component");
            Clear(first, second);
        }

        // A tween that goes without Dispose takes its table out of the list with it.
        [Case]
        static void TablesLeaveWithTheirComponent()
        {
            GameObject doomed = Object("doomed");
            Start(doomed, "value", "number", "origin", 0F, "goal", 1F, "delay", Waiting);
            GameObject kept = Object("kept");
            Start(kept, "value", "number", "origin", 0F, "goal", 1F, "delay", Waiting);
            HalvoEngine.Object.DestroyImmediate(doomed);
            Check.Equal(1, PropertyTween.Count(), "the destroyed object's table left");
            Check.That(ReferenceEquals(PropertyTween.tweens[0] is Hashtable ? ((Hashtable)PropertyTween.tweens[0])["target"] : null, kept),
                       "the other table stays");

            Host.StartCapture();
            PropertyTween bad = Start(kept, "value", "number", "origin", 0F, "goal", 1F, "onbegin", 5F);
            Host.Frame();
            string log = TakeLog();
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.CallbackNotStringError), "the callback refused: " + log);
            Check.Null(bad, "the component destroyed");
            Check.Equal(1, PropertyTween.Count(), "its table left with it");

            GameObject gone = Object("gone");
            HalvoEngine.Object.DestroyImmediate(gone);
            Host.StartCapture();
            PropertyTween.Register(gone, new Hashtable { { "kind", "value" } });
            PropertyTween.Register(kept, null);
            log = TakeLog();
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.RegisterNoObjectError), "a destroyed object refused");
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.RegisterNoTableError), "no table refused");
            Check.Equal(1, PropertyTween.Count(), "nothing added");
            Clear(kept);
        }

        // A kind without an apply step, or an unknown kind, is dropped at its start with a warning.
        [Case]
        static void KindsWithoutAnApplyStepAreDropped()
        {
            foreach (string kind in new[] { "wobble", "move", "value" })
            {
                GameObject target = Object("target");
                Host.StartCapture();
                PropertyTween tween = Start(target, kind, kind == "value" ? "matrix" : "goal", "position", Vector3.one);
                Host.Frame();
                string log = TakeLog();
                bool hasStep = tween != null && tween.apply != null;
                if (!hasStep)
                {
                    Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.NoApplyStepWarning), kind + ": warned: " + log);
                    Check.Null(tween, kind + ": gone");
                    Check.Equal(0, PropertyTween.Count(), kind + ": its table gone");
                }
                Clear(target);
            }
        }

        // A running tween of the same kind and method is replaced unless the new table agrees with it in
        // everything but the id; then the new one is the duplicate. Any value tween turns the check off.
        [Case]
        static void ConflictsReplaceOrDropTweens()
        {
            var rows = new[]
            {
                new { label = "identical", kind = "move", method = "goal", newer = new object[] { "position", Vector3.one }, olderGoes = false, newerGoes = true },
                new { label = "another goal", kind = "move", method = "goal", newer = new object[] { "position", Vector3.zero }, olderGoes = true, newerGoes = false },
                new { label = "one entry more", kind = "move", method = "goal", newer = new object[] { "position", Vector3.one, "name", "n" }, olderGoes = true, newerGoes = false },
                new { label = "another method", kind = "move", method = "offset", newer = new object[] { "position", Vector3.one }, olderGoes = false, newerGoes = false },
                new { label = "value tweens", kind = "value", method = "goal", newer = new object[] { "position", Vector3.one }, olderGoes = false, newerGoes = false },
            };
            foreach (var row in rows)
            {
                GameObject target = Object("contested");
                PropertyTween older = Start(target, row.kind, "goal", "position", Vector3.one, "delay", Waiting);
                older.running = true;
                object[] pairs = new object[row.newer.Length + 2];
                row.newer.CopyTo(pairs, 0);
                pairs[row.newer.Length] = "delay";
                pairs[row.newer.Length + 1] = Waiting;
                PropertyTween newer = Start(target, row.kind, row.method, pairs);
                newer.ConflictCheck();
                Check.Equal(row.olderGoes, older.disposed, row.label + ": the older tween disposed");
                Check.Equal(row.newerGoes, newer.disposed, row.label + ": the newer tween disposed");
                Check.Equal(2 - (row.olderGoes ? 1 : 0) - (row.newerGoes ? 1 : 0), PropertyTween.Count(), row.label + ": tables left");
                Clear(target);
            }
        }
    }
}
