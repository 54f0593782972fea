using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    public static class SpriteCollection
    {
        const string ShaderText = "Shader \"Cases/Flat\" { SubShader { Pass { } } }";

        static SpriteSheet2D MakeSheet(params string[] names)
        {
            var sheet = new GameObject("Collection").AddComponent<SpriteSheet2D>();
            sheet.definitions = new SpriteDefinition2D[names.Length];
            for (int i = 0; i < names.Length; ++i)
                sheet.definitions[i] = new SpriteDefinition2D {name = names[i]};
            return sheet;
        }

        [Case]
        static void NamesAndValidity()
        {
            SpriteSheet2D sheet = MakeSheet("", "cup", "plate", "cup");
            Check.Equal(4, sheet.Count, "count");
            Check.Equal(3, sheet.GetSpriteIndex("cup"), "a later duplicate wins");
            Check.Equal(2, sheet.GetSpriteIndex("plate"), "plate");
            Check.Equal(0, sheet.GetSpriteIndex("spoon"), "an unknown name is the first sprite");
            Check.Equal(0, sheet.GetSpriteIndex(null), "no name");
            Check.Equal(1, sheet.FirstValidIndex(), "the first named one");
            sheet.definitions[2].name = "bowl";
            Check.Equal(2, sheet.GetSpriteIndex("plate"), "the lookup is never rebuilt");

            SpriteSheet2D empty = MakeSheet();
            Check.Equal(0, empty.GetSpriteIndex("cup"), "no definitions");
            Check.Equal(-1, empty.FirstValidIndex(), "no valid index");
            Check.Null(empty.FirstValidDefinition(), "no valid definition");
            Check.Equal(-1, MakeSheet("", "").FirstValidIndex(), "only empty names");
            Check.Equal(6, new SpriteDefinition2D().indices.Length, "a new definition is a quad");
        }

        [Case]
        static void MaterialNumbers()
        {
            var a = new Material(ShaderText);
            var b = new Material(ShaderText);
            var other = new Material(ShaderText);
            SpriteSheet2D sheet = MakeSheet("x", "y", "z", "w");
            sheet.materials = new Material[] {null, a, b, a};
            sheet.definitions[0].material = a;
            sheet.definitions[1].material = b;
            sheet.definitions[2].material = other;
            sheet.AssignMaterialNumbers();
            Check.That(sheet.materialNumbersReady, "ready");
            Check.Equal(3, sheet.definitions[0].materialId, "a listed twice takes its later index");
            Check.Equal(2, sheet.definitions[1].materialId, "b");
            Check.Equal(1, sheet.definitions[2].materialId, "an unlisted material falls back to the first present");
            Check.Equal(1, sheet.definitions[3].materialId, "no material falls back too");
            sheet.materials = new Material[] {b};
            sheet.AssignMaterialNumbers();
            Check.Equal(3, sheet.definitions[0].materialId, "a second call changes nothing");

            SpriteSheet2D bare = MakeSheet("x");
            bare.materials = new Material[] {null};
            bare.definitions[0].materialId = 7;
            Host.StartCapture();
            bare.AssignMaterialNumbers();
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(!bare.materialNumbersReady, "not ready without a material");
            Check.Equal(7, bare.definitions[0].materialId, "unchanged");
            Check.That(log.Contains("has no material"), "logged: " + log);
        }

        [Case]
        static void AMaterialListedTwiceNumbersItsSpritesByTheLaterEntry()
        {
            var a = new Material(ShaderText);
            var b = new Material(ShaderText);
            var table = new[]
            {
                new {materials = new[] {a, b, a}, expected = 2, why = "a at 0 and 2"},
                new {materials = new[] {a, null, b}, expected = 0, why = "a at 0 only, a hole between"},
                new {materials = new Material[] {null, b}, expected = 1, why = "a missing: the first present entry"},
            };
            foreach (var row in table)
            {
                SpriteSheet2D sheet = MakeSheet("x");
                sheet.definitions[0].material = a;
                sheet.materials = row.materials;
                sheet.AssignMaterialNumbers();
                Check.Equal(row.expected, sheet.definitions[0].materialId, row.why);
                Object.DestroyImmediate(sheet.gameObject);
            }
        }
    }
}
