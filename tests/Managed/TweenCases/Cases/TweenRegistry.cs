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

        // An entry point's table serves a later start once its tween has gone and no component reads it: emptied,
        // it lists the new start's entries as a fresh table does, and a start that takes it makes no table.
        // Tables a caller registers, tables that grew past their capacity and tables a live component still
        // reads are not taken.
        [Case]
        static void GoneTweensTablesServeLaterStarts()
        {
            // Three entries of the caller's: the capacity of seven that NormalizeArgs gives them too.
            const int Capacity = 7;
            var made = new System.Collections.Generic.List<GameObject>();
            System.Func<string, GameObject> fresh = name =>
            {
                GameObject o = Object(name);
                made.Add(o);
                return o;
            };
            System.Func<GameObject, Hashtable> tableOf = o =>
            {
                foreach (object entry in PropertyTween.tweens)
                    if (entry is Hashtable && ReferenceEquals(((Hashtable)entry)["target"], o))
                        return (Hashtable)entry;
                return null;
            };
            // Waiting starts take every gone table of the capacity, so that the next start makes one; the
            // first of them also makes whatever a first start makes once.
            PropertyTween.StartAmountTween(fresh("warm"), PropertyTween.MakeArgs("amount", Vector3.one, "delay", Waiting, "name", "warm"));
            while (PropertyTween.GoneTables(Capacity) > 0)
                PropertyTween.StartAmountTween(fresh("drain"), PropertyTween.MakeArgs("amount", Vector3.one, "delay", Waiting, "name", "drain"));

            long before = System.GC.GetAllocatedBytesForCurrentThread();
            var plain = new TweenTable(Capacity);
            long tableBytes = System.GC.GetAllocatedBytesForCurrentThread() - before;
            Check.Equal(0, plain.Count, "a table made to measure");
            Hashtable first = PropertyTween.MakeArgs("amount", Vector3.one, "duration", 0.5F, "easing", PropertyTween.EaseKind.Linear);
            GameObject firstObject = fresh("first");
            before = System.GC.GetAllocatedBytesForCurrentThread();
            PropertyTween.StartAmountTween(firstObject, first);
            long madeBytes = System.GC.GetAllocatedBytesForCurrentThread() - before;
            GameObject ran = fresh("ran");
            PropertyTween.StartAmountTween(ran, PropertyTween.MakeArgs("amount", Vector3.one, "duration", 0.1F, "name", "old"));
            Hashtable old = tableOf(ran);
            Steps.Seconds(0.2F);
            Check.Equal(0, PropertyTween.Count(ran), "the run ended and its component went");
            Check.Equal(1, PropertyTween.GoneTables(Capacity), "its table waits for a start");

            GameObject next = fresh("next");
            Hashtable caller = PropertyTween.MakeArgs("amount", Vector3.up, "duration", 0.5F, "easing", PropertyTween.EaseKind.Linear);
            before = System.GC.GetAllocatedBytesForCurrentThread();
            PropertyTween.StartAmountTween(next, caller);
            long takenBytes = System.GC.GetAllocatedBytesForCurrentThread() - before;
            Hashtable taken = tableOf(next);
            Check.That(taken != null && ReferenceEquals(old, taken), "the gone table serves the next start");
            Check.Equal(madeBytes - tableBytes, takenBytes, "the start made no table: " + madeBytes + " B with one");
            if (taken != null)
            {
                Hashtable expected = PropertyTween.NormalizeArgs(caller);
                expected["kind"] = "move";
                expected["method"] = "factor";
                expected["id"] = taken["id"];
                expected["target"] = next;
                Check.That(!taken.Contains("name"), "nothing of the old start's left");
                var listed = new System.Text.StringBuilder();
                var listedFresh = new System.Text.StringBuilder();
                foreach (DictionaryEntry entry in taken)
                    listed.Append(entry.Key).Append('=').Append(entry.Value).Append(' ');
                foreach (DictionaryEntry entry in expected)
                    listedFresh.Append(entry.Key).Append('=').Append(entry.Value).Append(' ');
                Check.Equal(listedFresh.ToString(), listed.ToString(), "the entries of a fresh table, in its order");
            }
            Vector3 start = next.transform.position;
            Steps.Seconds(0.6F);
            TweenSupport.Near(start + Vector3.up, next.transform.position, 1e-4F, "the start ran from its own entries");
            int waiting = PropertyTween.GoneTables(Capacity);
            Check.Equal(2, waiting, "both runs' tables wait");

            // A caller's own registered table, a grown table and one a second component reads stay out. The
            // shared and the grown start take the two waiting tables.
            GameObject own = fresh("own");
            var ownTable = new Hashtable(Capacity) { { "kind", "move" }, { "method", "factor" }, { "amount", Vector3.one },
                                                     { "duration", 0.05F } };
            PropertyTween.Register(own, ownTable);
            GameObject grown = fresh("grown");
            // A transform under the scale key adds two entries: past the capacity of three and four.
            PropertyTween.StartScaleTween(grown, PropertyTween.MakeArgs("scale", next.transform, "duration", 0.05F, "name", "grown"));
            GameObject shared = fresh("shared");
            PropertyTween.StartAmountTween(shared, PropertyTween.MakeArgs("amount", Vector3.one, "delay", Waiting, "name", "shared"));
            Hashtable sharedTable = tableOf(shared);
            PropertyTween reader = shared.AddComponent("PropertyTween") as PropertyTween;
            Check.That(reader != null && ReferenceEquals(reader.args, sharedTable), "a second component reads the table");
            shared.GetComponent<PropertyTween>().Dispose();
            Steps.Seconds(0.2F);
            Check.Equal(0, PropertyTween.Count(own) + PropertyTween.Count(grown), "the two runs ended");
            Check.Equal(6, ownTable.Count, "the caller's table keeps its entries");
            Check.Equal(0, PropertyTween.GoneTables(Capacity), "none of the three waits for a start");
            HalvoEngine.Object.DestroyImmediate(reader);
            Check.Equal(1, PropertyTween.GoneTables(Capacity), "the last reader gone, the table waits");
            GameObject last = fresh("last");
            PropertyTween.StartAmountTween(last, PropertyTween.MakeArgs("amount", Vector3.one, "delay", Waiting, "name", "last"));
            Check.That(ReferenceEquals(sharedTable, tableOf(last)), "and serves the next start");
            Clear(made.ToArray());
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
            // Scripts read the list newest first whatever starts and stops in between, and a tween that starts on
        // an object that already has one finds its own table, the newest for that object.
        [Case]
        static void ListStaysNewestFirstAcrossStartsAndStops()
        {
            GameObject a = Object("a"), b = Object("b"), c = Object("c");
            PropertyTween a1 = Start(a, "value", "number", "origin", 0F, "goal", 1F, "delay", Waiting);
            PropertyTween b1 = Start(b, "value", "number", "origin", 0F, "goal", 2F, "delay", Waiting);
            PropertyTween c1 = Start(c, "value", "number", "origin", 0F, "goal", 3F, "delay", Waiting);
            PropertyTween a2 = Start(a, "value", "number", "origin", 0F, "goal", 4F, "delay", Waiting);
            if (!Check.NotNull(a1, "a1") || !Check.NotNull(b1, "b1") || !Check.NotNull(c1, "c1") || !Check.NotNull(a2, "a2"))
            {
                Clear(a, b, c);
                return;
            }
            Check.Equal(4F, (float)a2.args["goal"], "the second tween on a read its own table");
            Check.Equal("4 3 2 1", Goals(), "newest first after four starts");
            b1.Dispose();
            Check.Equal("4 3 1", Goals(), "a stop in the middle keeps the order");
            Start(b, "value", "number", "origin", 0F, "goal", 5F, "delay", Waiting);
            Check.Equal("5 4 3 1", Goals(), "a new start goes first");
            HalvoEngine.Object.DestroyImmediate(c);
            Check.Equal("5 4 1", Goals(), "a destroyed object's table leaves");
            a2.Dispose();
            Check.Equal("5 1", Goals(), "the newer of two on one object stops");
            Check.Equal(1, PropertyTween.tweens.IndexOf(a1.args), "found where it is read");
            object[] read = PropertyTween.tweens.ToArray();
            Check.That(read.Length == 2 && ReferenceEquals(read[1], a1.args), "the copy in the same order");
            Clear(a, b);
        }

        static string Goals()
        {
            var text = new System.Text.StringBuilder();
            foreach (object entry in PropertyTween.tweens)
            {
                if (text.Length > 0)
                    text.Append(' ');
                text.Append(((Hashtable)entry)["goal"]);
            }
            string walked = text.ToString();
            text.Length = 0;
            for (int i = 0; i < PropertyTween.tweens.Count; ++i)
            {
                if (text.Length > 0)
                    text.Append(' ');
                text.Append(((Hashtable)PropertyTween.tweens[i])["goal"]);
            }
            Check.Equal(walked, text.ToString(), "walked and indexed alike");
            return walked;
        }

        // The tween list answers every list operation as a plain list holding the same items would: the
        // same operations on both, the answers and the contents compared after each.
        [Case]
        static void TweenListActsAsAPlainList()
        {
            System.Func<ArrayList, object>[] steps =
            {
                l => l.Add("a"),
                l => { l.AddRange(new object[] { "b", "c", "d", "b" }); return null; },
                l => { l.Insert(0, "e"); return null; },
                l => { l.Insert(2, "f"); return null; },
                l => { l.Insert(l.Count, "g"); return null; },
                l => { l.Insert(-1, "x"); return null; },
                l => { l.Insert(l.Count + 1, "x"); return null; },
                l => l[1],
                l => l[l.Count - 1],
                l => { l[1] = "h"; return null; },
                l => l[l.Count],
                l => l[-1],
                l => l.IndexOf("b"),
                l => l.IndexOf("b", 3),
                l => l.IndexOf("b", 1, 3),
                l => l.IndexOf("b", l.Count),
                l => l.IndexOf("b", 2, 99),
                l => l.IndexOf("nothing"),
                l => l.LastIndexOf("b"),
                l => l.LastIndexOf("b", 3),
                l => l.LastIndexOf("b", 6, 2),
                l => l.LastIndexOf("b", 99),
                l => l.LastIndexOf("b", 2, 5),
                l => l.Contains("c"),
                l => { l.Remove("b"); return null; },
                l => { l.Remove("nothing"); return null; },
                l => { l.RemoveAt(0); return null; },
                l => { l.RemoveAt(l.Count - 1); return null; },
                l => { l.RemoveAt(l.Count); return null; },
                l => { l.InsertRange(1, new object[] { "i", "j" }); return null; },
                l => { l.InsertRange(l.Count, new object[] { "p" }); return null; },
                l => { l.InsertRange(1, null); return null; },
                l => { l.SetRange(0, new object[] { "k", "l" }); return null; },
                l => { l.SetRange(l.Count - 1, new object[] { "m", "n" }); return null; },
                l => { l.Reverse(); return null; },
                l => { l.Reverse(1, 3); return null; },
                l => { l.Reverse(2, 99); return null; },
                l => { l.Sort(1, 4, null); return null; },
                l => { l.Sort(new DescendingText()); return null; },
                l => l.BinarySearch("j", new DescendingText()),
                l => { l.Sort(); return null; },
                l => l.BinarySearch("k"),
                l => l.BinarySearch("zz"),
                l => l.ToArray(),
                l => l.ToArray(typeof(string)),
                l => { object[] into = new object[4]; l.CopyTo(1, into, 1, 3); return into; },
                l => { object[] into = new object[l.Count + 1]; l.CopyTo(into, 1); return into; },
                l => { object[] into = new object[2]; l.CopyTo(into, 0); return into; },
                l => l.GetRange(1, 3),
                l => { ArrayList range = l.GetRange(1, 2); range.Add("o"); range.RemoveAt(0); range[0] = "q"; return range; },
                l => { ArrayList range = l.GetRange(0, 2); l.Add("r"); return range.Count; },
                l => { foreach (object item in l) if ((string)item == "q") l.Add("s"); return null; },
                l => Walked(l.GetEnumerator(1, 3)),
                l => l.Clone(),
                l => ArrayList.ReadOnly(l)[2],
                l => { l.RemoveRange(1, 2); return null; },
                l => { l.RemoveRange(1, 99); return null; },
                l => l.Count,
                l => { l.Clear(); return l.Count; },
                l => Walked(l.GetEnumerator()),
                l => l.IndexOf("a", 0, 0),
                l => l.LastIndexOf("a"),
            };
            ArrayList plain = new ArrayList();
            ArrayList tweenList = new NewestFirstList();
            for (int i = 0; i < steps.Length; ++i)
            {
                string label = "step " + i;
                Check.Equal(Answer(steps[i], plain), Answer(steps[i], tweenList), label + " answers");
                Check.Equal(Contents(plain), Contents(tweenList), label + " leaves the same items");
            }
        }

        sealed class DescendingText : IComparer
        {
            public int Compare(object x, object y)
            {
                return string.CompareOrdinal((string)y, (string)x);
            }
        }

        static string Answer(System.Func<ArrayList, object> step, ArrayList list)
        {
            try
            {
                return Contents(step(list));
            }
            catch (System.Exception e)
            {
                return "throws " + e.GetType().Name;
            }
        }

        static string Walked(IEnumerator walk)
        {
            var text = new System.Text.StringBuilder();
            while (walk.MoveNext())
                text.Append(walk.Current).Append(',');
            return text.ToString();
        }

        static string Contents(object value)
        {
            IEnumerable items = value as IEnumerable;
            if (items == null || value is string)
                return value == null ? "null" : value.ToString();
            var text = new System.Text.StringBuilder("[");
            foreach (object item in items)
                text.Append(item == null ? "null" : item.ToString()).Append(',');
            ICollection sized = value as ICollection;
            return text.Append("] ").Append(sized != null ? sized.Count : -1).ToString();
        }
    }
}
