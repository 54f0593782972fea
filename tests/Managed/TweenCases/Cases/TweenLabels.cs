using System;
using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;
using static HalvoCases.Tweens.TweenSupport;

namespace HalvoCases.Tweens
{
    // Wrapped labels, label setters and the quoted-field splitter, over a host with text meshes.
    public static class TweenLabels
    {
        static TextMesh Text(GameObject owner, string text)
        {
            TextMesh mesh = owner.AddComponent("TextMesh") as TextMesh;
            if (mesh != null)
                mesh.text = text;
            return mesh;
        }

        [Case]
        static void WrapsAtTheLineLength()
        {
            GameObject label = Object("label");
            TextMesh mesh = Text(label, "AAAA BBBB CCCC DDDD");
            if (!Check.NotNull(mesh, "a text mesh"))
                return;
            WordWrapLabel wrap = label.AddComponent<WordWrapLabel>();
            Check.Equal(10, wrap.maxLineLength, "the default length");
            Steps.Frames(1);
            Check.Equal("AAAA BBBB\nCCCC DDDD", mesh.text, "two lines of two words");
            Check.Equal(5, wrap.lineLength, "the counter after D");

            var rows = new[]
            {
                new { text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", wrapped = "ABCDEFGHIJKLMNOPQRSTUVWXYZ" },
                new { text = "", wrapped = "" },
                new { text = " lead", wrapped = " lead" },
                new { text = "a  b", wrapped = "a  b" },
                new { text = "one two three four five", wrapped = "one two\nthree four five" },
            };
            foreach (var row in rows)
            {
                mesh.text = row.text;
                wrap.WrapText(mesh);
                Check.Equal(row.wrapped, mesh.text, "\"" + row.text + "\"");
            }
            Clear(label);
        }

        [Case]
        static void SettersWriteEveryTextAndRewrap()
        {
            GameObject label = Object("label");
            GameObject child = Object("child");
            child.transform.parent = label.transform;
            TextMesh own = Text(label, "x");
            TextMesh inner = Text(child, "y");
            label.AddComponent<WordWrapLabel>();
            LabelTextSetter setter = label.AddComponent<LabelTextSetter>();
            Steps.Frames(1);
            Check.Equal("", own.text, "the start clears the texts");
            setter.SetText("AAAA BBBB CCCC");
            Check.Equal("AAAA BBBB\nCCCC", own.text, "its own text wrapped");
            Check.Equal("AAAA BBBB\nCCCC", inner.text, "the child's too");

            GameObject bare = Object("bare");
            TextMesh plain = Text(bare, "x");
            LabelTextSetter unwrapped = bare.AddComponent<LabelTextSetter>();
            Steps.Frames(1);
            unwrapped.SetText("AAAA BBBB CCCC");
            Check.Equal("AAAA BBBB CCCC", plain.text, "no wrap label: set, not wrapped");
            Clear(child, label, bare);
        }

        [Case]
        static void SplitsQuotedFields()
        {
            var rows = new[]
            {
                new { line = "a,b,c", fields = new[] { "a", "b", "c" } },
                new { line = "a,,b", fields = new[] { "a", "b" } },
                new { line = "\"a,b\",c", fields = new[] { "a,b", "c" } },
                new { line = "\"a\",b\r", fields = new[] { "a", "b" } },
                new { line = "x,\"never closed,y", fields = new[] { "x" } },
                new { line = "\"open,b,c", fields = new string[0] },
                new { line = "\",a\"", fields = new[] { ",a" } },
                new { line = "\"", fields = new string[0] },
                new { line = "\",\"", fields = new[] { "," } },
                new { line = "", fields = new string[0] },
            };
            foreach (var row in rows)
            {
                string[] fields = TextFieldTools.SplitQuotedFields(row.line);
                Check.Equal(string.Join("|", row.fields), string.Join("|", fields), "[" + row.line + "]");
            }
        }

        // Bounded seeded inputs of words, separators, quotes, commas and returns.
        [Case]
        static void RandomTextNeitherThrowsNorLosesWords()
        {
            const int seed = 5417;
            var random = new System.Random(seed);
            string alphabet = "ab \"\",\r\n\t";
            GameObject label = Object("label");
            TextMesh mesh = Text(label, "");
            WordWrapLabel wrap = label.AddComponent<WordWrapLabel>();
            for (int n = 0; n < 300; ++n)
            {
                int length = random.Next(0, 40);
                var text = new System.Text.StringBuilder();
                for (int i = 0; i < length; ++i)
                    text.Append(alphabet[random.Next(alphabet.Length)]);
                string input = text.ToString();
                string label2 = "seed " + seed + " input " + n + " [" + input + "]";
                string[] fields = null;
                if (!Check.NoThrow(delegate { fields = TextFieldTools.SplitQuotedFields(input); }, label2 + ": split"))
                    continue;
                foreach (string field in fields)
                    Check.That(field.IndexOf('\r') < 0, label2 + ": a field holds the strip text");
                mesh.text = input;
                if (!Check.NoThrow(delegate { wrap.WrapText(mesh); }, label2 + ": wrap"))
                    continue;
                Check.Equal(Words(input), Words(mesh.text), label2 + ": the words in order");
            }
            Clear(label);
        }

        static string Words(string text)
        {
            var words = new List<string>();
            foreach (string word in text.Split(new[] { ' ', '\n', '\t', '\r' }, StringSplitOptions.RemoveEmptyEntries))
                words.Add(word);
            return string.Join("|", words.ToArray());
        }
    }
}
