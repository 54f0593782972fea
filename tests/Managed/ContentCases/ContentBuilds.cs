using System;
using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Content
{
    public static class ContentBuilds
    {
        static string Refusal(Action action)
        {
            try
            {
                action();
            }
            catch (ContentBuildException e)
            {
                return e.Message;
            }
            return null;
        }

        // Built under the inactive holder, nothing wakes; the holder and its roots are where a scene's
        // builder put them.
        [Case]
        static void BuildsUnderAnInactiveHolder()
        {
            FieldKindsFixture.awakened = 0;
            SceneBuild s = new SceneBuild("Fixture", 3);
            GameObject root = s.Root("Root");
            GameObject child = s.Child(root, "Child", new Vector3(1.0f, 2.0f, 0.0f));
            FieldKindsFixture added = s.Add<FieldKindsFixture>(child);
            Check.NotNull(added, "the behaviour was added");
            Check.Equal(0, FieldKindsFixture.awakened, "nothing woke");
            Check.Equal(false, s.Holder.activeSelf, "the holder is inactive");
            Check.Equal(true, root.activeSelf, "a root keeps its own active flag");
            Check.Equal(false, root.activeInHierarchy, "a root is inactive under the holder");
            Check.That(root.transform.parent == s.Holder.transform, "a root is a child of the holder");
            Check.That(child.transform.parent == root.transform, "a child is under its parent");
            Check.Equal(new Vector3(1.0f, 2.0f, 0.0f), child.transform.localPosition, "the child's position");
            HalvoEngine.Object.DestroyImmediate(s.Holder);
        }

        // The checked setter: private fields by name, the right kind of value, and a refusal naming the
        // class and the field otherwise.
        [Case]
        static void SetsFieldsByNameOrRefuses()
        {
            SceneBuild s = new SceneBuild("Fixture", 3);
            FieldKindsFixture fixture = s.Add<FieldKindsFixture>(s.Root("Fields"));
            s.Set(fixture, "hidden", 7);
            Check.Equal(7, fixture.Hidden, "a private field is set");
            s.Set(fixture, "words", new List<string> { "a", "b" });
            Check.Equal(2, fixture.words.Count, "a list is set");
            s.Set(fixture, "target", null);
            Check.Null(fixture.target, "a reference may be null");
            object[][] refusals = {
                new object[] { "nope", 1, "Fixture: FieldKindsFixture has no field \"nope\"" },
                new object[] { "hidden", "seven", "Fixture: FieldKindsFixture.hidden is a Int32, not String" },
                new object[] { "whole", null, "Fixture: FieldKindsFixture.whole is a Int32, not null" },
                new object[] { "fixedValue", 4, "Fixture: FieldKindsFixture.fixedValue is not a stored field" },
                new object[] { "awakened", 4, "Fixture: FieldKindsFixture.awakened is not a stored field" },
                // The engine's own classes are not the builders' to poke.
                new object[] { "enabled", false, "Fixture: FieldKindsFixture has no field \"enabled\"" },
                new object[] { "m_InstanceID", 0, "Fixture: FieldKindsFixture has no field \"m_InstanceID\"" },
            };
            foreach (object[] row in refusals)
                Check.Equal((string)row[2], Refusal(() => s.Set(fixture, (string)row[0], row[1])), "set " + row[0]);
            Check.Equal("Fixture: field \"whole\" set on nothing", Refusal(() => s.Set(null, "whole", 1)), "no target");
            HalvoEngine.Object.DestroyImmediate(s.Holder);
        }

        // A value in a field the engine would not store fails the build naming the field; kinds it stores,
        // and skipped kinds left at their defaults, pass.
        [Case]
        static void RefusesValuesTheEngineWouldDrop()
        {
            SceneBuild s = new SceneBuild("Fixture", 3);
            FieldKindsFixture fixture = s.Add<FieldKindsFixture>(s.Root("Kinds"));
            fixture.whole = 7;
            fixture.share = 0.1f;
            fixture.text = "Grüße 1/2";
            fixture.mood = FixtureMood.Busy;
            fixture.numbers = new int[] { 1, 2, 3 };
            fixture.words = new List<string> { "x" };
            fixture.place = Vector3.one;
            fixture.record = new FixtureRecord();
            fixture.record.count = 2;
            fixture.target = s.Holder;
            fixture.table = new Dictionary<string, int>();
            fixture.notStored = 9;
            fixture.PrivateLong = 9;
            Check.Null(Refusal(() => ContentFieldCheck.CheckHierarchy("Fixture", s.Holder)), "stored kinds and defaults pass");

            string prefix = "Fixture: FieldKindsFixture on \"Kinds\": the field ";
            Action<FieldKindsFixture>[] sets = {
                f => f.big = 5,
                f => f.unsigned = 5,
                f => { f.table = new Dictionary<string, int>(); f.table["a"] = 1; },
                f => f.grid = new int[1, 1],
                f => f.nested = new List<List<int>> { new List<int>() },
                f => f.record.stamp = 5,
            };
            string[] expected = {
                prefix + "FieldKindsFixture.big is a Int64, which the engine does not store",
                prefix + "FieldKindsFixture.unsigned is a UInt32, which the engine does not store",
                prefix + "FieldKindsFixture.table is a Dictionary`2, which the engine does not store",
                prefix + "FieldKindsFixture.grid is a Int32[,], which the engine does not store",
                prefix + "FieldKindsFixture.nested is a List`1, which the engine does not store",
                prefix + "FieldKindsFixture.record: the field FixtureRecord.stamp is a Int64, which the engine does not store",
            };
            for (int i = 0; i < sets.Length; ++i)
            {
                FieldKindsFixture each = s.Add<FieldKindsFixture>(s.Root("Kinds"));
                each.record = new FixtureRecord();
                sets[i](each);
                Check.Equal(expected[i], Refusal(() => ContentFieldCheck.CheckHierarchy("Fixture", s.Holder)), "row " + i);
                HalvoEngine.Object.DestroyImmediate(each.gameObject);
            }
            HalvoEngine.Object.DestroyImmediate(s.Holder);
        }
    }
}
