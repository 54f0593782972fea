using System;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Fonts
{
    // Fonts from scripts: the request and record overloads with their defaults, what an absent character
    // leaves, the bitmap font's refusals, the glyph table and names, and the texture-rebuild callback.
    public static class FontMembers
    {
        static bool Inside(Rect uv)
        {
            const float slack = 1e-5F;
            float top = uv.y, bottom = uv.y + uv.height;
            return uv.x >= -slack && uv.x + uv.width <= 1F + slack && Math.Min(top, bottom) >= -slack &&
                   Math.Max(top, bottom) <= 1F + slack && uv.width > 0F;
        }

        [Case]
        static void RequestsAndRecordsTakeTheirDefaults()
        {
            Font font = FontHost.MakeDynamicFont(16);
            if (!Check.NotNull(font, "a dynamic font"))
                return;
            CharacterInfo info;
            Check.That(!font.GetCharacterInfo('A', out info), "nothing requested yet");

            // One argument: the font's own size, no style; the record says so.
            font.RequestCharactersInTexture("AB");
            Check.That(font.GetCharacterInfo('A', out info), "'A' after the request");
            Check.Equal((int)'A', info.index, "the record's character");
            Check.Equal(0, info.size, "the font's own size");
            Check.Equal(0, info.style, "no style");
            Check.That(info.width > 5F && info.width < 16F, "an advance of a 16-pixel 'A': " + info.width);
            Check.That(Inside(info.uv), "its texture rectangle lies in the texture: " + info.uv);
            CharacterInfo same;
            Check.That(font.GetCharacterInfo('A', out same, 0) && font.GetCharacterInfo('A', out same, 0, FontStyle.Normal),
                       "the three record overloads agree");
            Check.Equal(info.width, same.width, "the same advance");
            Check.Equal(info.uv, same.uv, "the same texture rectangle");
            Check.Equal(info.vert, same.vert, "the same quad");
            Check.That(font.GetCharacterInfo('A', out same, 16), "the font's size asked for by number");

            // Two arguments: that size, no style; the font's own size does not have it.
            font.RequestCharactersInTexture("C", 30);
            Check.That(font.GetCharacterInfo('C', out info, 30), "'C' at 30");
            Check.Equal(30, info.size, "asked at 30");
            Check.That(info.width > 10F, "a 30-pixel 'C' advances further: " + info.width);
            Check.That(!font.GetCharacterInfo('C', out info), "'C' not at the font's own size");
            Check.That(!font.GetCharacterInfo('C', out info, 30, FontStyle.Bold), "'C' at 30 not bold");

            // Three: that style only.
            font.RequestCharactersInTexture("D", 20, FontStyle.Italic);
            Check.That(font.GetCharacterInfo('D', out info, 20, FontStyle.Italic), "'D' italic at 20");
            Check.Equal((int)FontStyle.Italic, info.style, "the record's style");
            Check.That(!font.GetCharacterInfo('D', out info, 20), "'D' not plain at 20");

            // Control characters are never placed; the request changes nothing else.
            int entries = font.characterInfo.Length;
            font.RequestCharactersInTexture("\n\t");
            Check.Equal(entries, font.characterInfo.Length, "control characters add no record");
            Check.That(font.HasCharacter('Q') && !font.HasCharacter('\u0007'),
                       "a dynamic font has every character from the space on");
        }

        [Case]
        static void AnAbsentCharacterLeavesTheInfoAsItWas()
        {
            var rows = new[] { new { font = FontHost.MakeDynamicFont(16), what = "dynamic" },
                               new { font = FontHost.MakeBitmapFont(), what = "bitmap" } };
            foreach (var row in rows)
            {
                CharacterInfo info = new CharacterInfo();
                info.index = 77;
                info.width = 3.5F;
                info.uv = new Rect(1F, 2F, 3F, 4F);
                Check.That(!row.font.GetCharacterInfo('Z', out info), row.what + ": 'Z' is not in the texture");
                Check.Equal(77, info.index, row.what + ": index untouched");
                Check.Equal(3.5F, info.width, row.what + ": width untouched");
                Check.Equal(new Rect(1F, 2F, 3F, 4F), info.uv, row.what + ": uv untouched");
            }
        }

        [Case]
        static void ABitmapFontKeepsItsTableAndRefusesWhatOnlyDynamicFontsDo()
        {
            Font font = FontHost.MakeBitmapFont();
            if (!Check.NotNull(font, "a bitmap font"))
                return;
            Check.That(font.HasCharacter('A') && font.HasCharacter('B'), "the table's characters");
            Check.That(!font.HasCharacter('C'), "no other");
            CharacterInfo info;
            font.RequestCharactersInTexture("ABC");
            Check.That(font.GetCharacterInfo('B', out info), "'B' is there without a request");
            Check.Equal(10F, info.width, "'B' advances 10");
            Check.That(!font.GetCharacterInfo('C', out info), "a request adds nothing to a bitmap font");

            Host.StartCapture();
            font.fontNames = new string[] { "Arial" };
            Check.That(Host.TakeLog().Contains("Font.names can only be set for dynamic fonts."),
                       "names refused on a bitmap font");
            Check.That(font.GetCharacterInfo('A', out info, 20), "a size override falls back to the font's own");
            Check.That(Host.TakeLog().Contains("Font size and style overrides are only supported for dynamic fonts."),
                       "the override is logged");
            Host.StopCapture();

            // The table as scripts see it, and replaced from them.
            CharacterInfo[] table = font.characterInfo;
            if (Check.Equal(2, table.Length, "two records"))
            {
                Check.Equal((int)'A', table[0].index, "the first record");
                Check.Equal(9F, table[0].width, "its advance");
                Check.Equal((int)'B', table[1].index, "the second record");
            }
            font.characterInfo = new CharacterInfo[] { table[1] };
            Check.That(font.HasCharacter('B') && !font.HasCharacter('A'), "the new table only");
            font.characterInfo = null;
            Check.Equal(0, font.characterInfo.Length, "a null table empties it");
        }

        [Case]
        static void NamesOfADynamicFontStartWithItsOwnFace()
        {
            Font font = FontHost.MakeDynamicFont(16);
            string[] names = font.fontNames;
            Check.That(names.Length >= 1 && names[0] == "DejaVu Sans", "the embedded face's family first");
            font.fontNames = new string[] { "DejaVu Sans", "Arial" };
            names = font.fontNames;
            Check.Equal(2, names.Length, "two names back");
            Check.Equal("Arial", names[names.Length - 1], "in their order");
            Check.Null(font.material, "no material");
        }

        [Case]
        static void ARebuiltTextureCallsTheCallbackOncePerRequest()
        {
            Font font = FontHost.MakeDynamicFont(16);
            int calls = 0;
            Font.FontTextureRebuildCallback count = delegate { ++calls; };
            Check.Null(font.textureRebuildCallback, "no callback at first");
            font.textureRebuildCallback = count;
            Check.That(font.textureRebuildCallback == count, "the callback set is the one read");

            // Fits at once: no rebuild.
            font.RequestCharactersInTexture("abc");
            Check.Equal(0, calls, "nothing rebuilt for three glyphs");

            // Every printable ASCII character at 64 pixels does not fit 256 x 256: rebuilt, grown, told once.
            string all = "";
            for (char c = '!'; c <= '~'; ++c)
                all += c;
            font.RequestCharactersInTexture(all, 64);
            Check.Equal(1, calls, "one call for the request that rebuilt the texture");
            Check.That(FontHost.TextureWidth(font) * FontHost.TextureHeight(font) > 256 * 256,
                       "the texture grew: " + FontHost.TextureWidth(font) + " x " + FontHost.TextureHeight(font));
            CharacterInfo info;
            Check.That(font.GetCharacterInfo('~', out info, 64) && Inside(info.uv), "the last one is in it");

            // Without a callback the rebuild goes on quietly.
            font.textureRebuildCallback = null;
            font.RequestCharactersInTexture(all, 96);
            Check.Equal(1, calls, "no call without a callback");
            Check.That(font.GetCharacterInfo('!', out info, 96), "the larger glyphs are there");

            // A callback that throws is reported; the request still completes.
            font.textureRebuildCallback = delegate { throw new InvalidOperationException("from the callback"); };
            Host.StartCapture();
            font.RequestCharactersInTexture(all, 128);
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(log.Contains("from the callback"), "the callback's exception is logged: " + log);
            Check.That(font.GetCharacterInfo('A', out info, 128), "and the glyphs are placed");
        }
    }
}
