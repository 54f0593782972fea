using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The stored sprite settings records: defaults, validity, deep copies, equality and display names.
    public static class SpriteSettings2D
    {
        static OutlinePath2D Outline(bool closed, params float[] xy)
        {
            var points = new Vector2[xy.Length / 2];
            for (int i = 0; i < points.Length; ++i)
                points[i] = new Vector2(xy[2 * i], xy[2 * i + 1]);
            return new OutlinePath2D {closed = closed, points = points};
        }

        [Case]
        static void OutlinesAreValidByTheirPointCount()
        {
            var table = new[]
            {
                new {outline = Outline(false, 0f, 0f, 1f, 0f), valid = true, why = "an open outline of two points"},
                new {outline = Outline(true, 0f, 0f, 1f, 0f), valid = false, why = "a closed outline of two points"},
                new {outline = Outline(true, 0f, 0f, 1f, 0f, 0f, 1f), valid = true, why = "a closed triangle"},
                new {outline = Outline(false, 0f, 0f), valid = false, why = "one point"},
                new {outline = new OutlinePath2D(), valid = false, why = "no points"},
            };
            foreach (var row in table)
                Check.Equal(row.valid, row.outline.IsValid, row.why);
            Check.That(new OutlinePath2D().closed, "closed by default");

            OutlinePath2D source = Outline(false, 1f, 2f, 3f, 4f);
            var copy = new OutlinePath2D();
            copy.CopyFrom(source);
            Check.That(copy.Equals(source) && !copy.closed, "a copy equals its source");
            copy.points[1] = new Vector2(9f, 9f);
            Check.Equal("(3, 4)", SpriteKit.Text(source.points[1]), "the copy has its own points");
            Check.That(!copy.Equals(source), "a changed point differs");
            Check.That(!Outline(true, 1f, 2f, 3f, 4f).Equals(source), "closed and open differ");
            Check.That(!Outline(false, 1f, 2f).Equals(source), "point counts differ");
        }

        [Case]
        static void SettingsRecordsCopyDeepAndCompareEveryField()
        {
            var fresh = new SpriteSettingsRecord2D();
            Check.Equal("", fresh.name, "empty name");
            Check.Equal(0, fresh.outlinesA.Length, "an empty first outline list");
            Check.Null(fresh.outlinesB, "no second list");
            Check.Equal("4 64 (1, 1, 1)", fresh.mode1 + " " + fresh.value2 + " " + SpriteKit.Text(fresh.scaleVector), "defaults");

            var asset = new GameObject("Settings asset");
            var record = new SpriteSettingsRecord2D
            {
                name = "cup", asset1 = asset, transientField = 5, value17 = 3, vector2 = new Vector2(1f, 2f), float2 = 0.5f,
                outlinesA = new[] {Outline(true, 0f, 0f, 1f, 0f, 0f, 1f)}, outlinesB = new[] {Outline(false, 2f, 2f, 3f, 3f), null},
            };
            SpriteSettingsRecord2D clone = record.Clone();
            Check.That(clone.Equals(record) && record.Equals(clone), "a clone with both lists equals its source");
            Check.Equal(0, clone.transientField, "the transient field is not copied");
            clone.transientField = 9;
            Check.That(clone.Equals(record), "nor compared");
            Check.That(clone.outlinesA != record.outlinesA && clone.outlinesA[0] != record.outlinesA[0], "new lists of new outlines");
            clone.outlinesB[0].points[0] = new Vector2(7f, 7f);
            Check.Equal("(2, 2)", SpriteKit.Text(record.outlinesB[0].points[0]), "CopyFrom is deep");
            Check.That(!clone.Equals(record), "and the change shows");

            var table = new System.Action<SpriteSettingsRecord2D>[]
            {
                r => r.name = "plate", r => r.asset1 = null, r => r.asset2 = asset, r => r.flag1 = true,
                r => r.scaleVector = new Vector3(2f, 1f, 1f), r => r.mode1 = 1, r => r.float1 = 0.25f, r => r.value2 = 1,
                r => r.value9 = 1, r => r.flag6 = true, r => r.value15 = 2, r => r.vector1 = new Vector2(0f, 1f),
                r => r.value16 = 1, r => r.flag8 = true, r => r.value17 = 4, r => r.outlinesA = null,
            };
            for (int i = 0; i < table.Length; ++i)
            {
                SpriteSettingsRecord2D changed = record.Clone();
                table[i](changed);
                Check.That(!changed.Equals(record), "change " + i + " shows in the comparison");
            }

            // A missing second list equals a missing one, not an empty one, so not its own clone.
            var a = new SpriteSettingsRecord2D();
            var b = new SpriteSettingsRecord2D();
            Check.That(a.Equals(b), "both second lists missing");
            Check.That(!a.Clone().Equals(a), "the clone's second list is empty, not missing");
            Check.That(!a.Equals(null), "not equal to none");
            Object.DestroyImmediate(asset);
        }

        [Case]
        static void AssetRecordsAndTheirNames()
        {
            var asset = new GameObject("Cup");
            var second = new GameObject("Saucer");
            var entry = new AssetEntry2D {asset1 = asset, transientFlag = true, value3 = 2};
            Check.Equal("4 1 (1, 1, 1)", entry.mode1 + " " + entry.value9 + " " + SpriteKit.Text(entry.scaleVector), "entry defaults");
            var copy = new AssetEntry2D();
            copy.CopyFrom(entry);
            Check.That(copy.Equals(entry), "a copied entry equals its source");
            Check.That(!copy.transientFlag, "the transient flag is not copied");
            copy.scaleVector = new Vector3(1f, 1f, 2f);
            Check.That(!copy.Equals(entry), "a changed vector differs");
            Check.Equal("Cup", entry.Name, "named after its asset");
            Check.Equal(KitNames.NoAssetName, new AssetEntry2D().Name, "a placeholder without one");

            var quartet = new AssetQuartet2D {asset1 = asset, asset2 = second};
            Check.Equal("Cup" + KitNames.IncompleteAssetSuffix, quartet.Name, "the third asset missing");
            Check.That(!quartet.IsValid, "not valid with assets missing");
            quartet.asset3 = second;
            quartet.asset4 = second;
            Check.Equal("Cup", quartet.Name, "complete");
            Check.That(!quartet.IsValid, "not valid while disabled");
            quartet.enabled = true;
            Check.That(quartet.IsValid, "valid");
            var other = new AssetQuartet2D();
            other.CopyFrom(quartet);
            Check.That(other.IsValid && other.asset4 == second, "copied");
            other.asset2 = null;
            Check.Equal(KitNames.NoAssetName, other.Name, "the second asset missing");

            var summary = new SpriteSettingsSummary2D();
            Check.That(summary.flag1 && summary.mode1 == 4 && summary.defaultScale == new Vector3(1f, 1f, 1f), "summary defaults");
            var placement = new PlacementRecord2D();
            Check.That(placement.name == "" && placement.scale == new Vector3(1f, 1f, 1f) && placement.color == Color.white &&
                           placement.rotation.Equals(Quaternion.identity), "placement defaults");
            var settings = new GameObject("Collection settings").AddComponent<CollectionSettings2D>();
            Check.Equal("1024 1024 1024 640 1 0.1 -1 1 1",
                        string.Join(" ", new[] {settings.value1.ToString(), settings.value2.ToString(), settings.value3.ToString(),
                                                settings.value4.ToString(), settings.float1.ToString(System.Globalization.CultureInfo.InvariantCulture),
                                                settings.float2.ToString(System.Globalization.CultureInfo.InvariantCulture), settings.value5.ToString(),
                                                settings.value6.ToString(), settings.float3.ToString(System.Globalization.CultureInfo.InvariantCulture)}),
                        "settings defaults");
            Object.DestroyImmediate(settings.gameObject);
            Object.DestroyImmediate(asset);
            Object.DestroyImmediate(second);
        }
    }
}
