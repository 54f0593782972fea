using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Engine
{
    // Response headers, their text encoding and address unescaping, under any culture.
    public static class HeaderText
    {
        // The engine's choice of encoding for a parsed header set (what WWW.text decodes with).
        static Encoding EncodingOf(Dictionary<string, string> headers)
        {
            MethodInfo method = typeof(WWW).GetMethod("EncodingOfHeaders", BindingFlags.Static | BindingFlags.NonPublic);
            return (Encoding)method.Invoke(null, new object[] { headers });
        }

        static Type Transcoder()
        {
            return typeof(WWW).Assembly.GetType("HalvoEngine.UrlTranscoder", true);
        }

        static Func<byte[], byte, byte, byte[]> DecodeBytes()
        {
            return (Func<byte[], byte, byte, byte[]>)Delegate.CreateDelegate(
                typeof(Func<byte[], byte, byte, byte[]>), Transcoder().GetMethod("DecodeBytes"));
        }

        static Func<byte[], int, byte> HexPairToByte()
        {
            return (Func<byte[], int, byte>)Delegate.CreateDelegate(typeof(Func<byte[], int, byte>),
                                                                    Transcoder().GetMethod("HexPairToByte"));
        }

        [Case]
        static void KeysAreUpperCasedTheSameUnderTurkish()
        {
            Cultures.Under("tr-TR", delegate {
                Dictionary<string, string> headers = WWW.ParseHeaderText(
                    "HTTP/1.1 200 OK\r\nLocation: /a\r\ncontent-type: text/html; charset=iso-8859-1\r\nx-index: 1\n");
                string value;
                Check.That(headers.TryGetValue("LOCATION", out value) && value == "/a", "Location under LOCATION");
                Check.That(headers.TryGetValue("X-INDEX", out value) && value == "1", "x-index under X-INDEX");
                Check.That(headers.TryGetValue("STATUS", out value) && value == "HTTP/1.1 200 OK",
                           "the status line whole under STATUS");
                Check.Equal(28591, EncodingOf(headers).CodePage, "the content type's Latin-1");
            });
        }

        [Case]
        static void HeaderLinesTable()
        {
            Dictionary<string, string> headers = WWW.ParseHeaderText(
                "Server: one\nserver: two\nEmpty: \nno separator\nA:B\nHTTP/1.0 404 Not Found\nKey: a: b");
            Check.Equal("two", headers["SERVER"], "a later line replaces an earlier one");
            Check.Equal("", headers["EMPTY"], "the separator at the end");
            Check.That(!headers.ContainsKey("NO SEPARATOR") && !headers.ContainsKey("A"), "lines without \": \"");
            Check.That(!headers.ContainsKey("STATUS"), "a status line that is not first");
            Check.Equal("a: b", headers["KEY"], "the value after the first separator");
            Check.That(!WWW.ParseHeaderText("Server: x").ContainsKey("STATUS"), "a first line that is no status line");
            Check.Throws<ArgumentException>(delegate { WWW.ParseHeaderText(null); }, "a null text");
        }

        [Case]
        static void CharacterSetsTable()
        {
            string[][] rows = {
                new[] { "text/html; charset=iso-8859-1", "28591" },
                new[] { "text/html; CHARSET = \"iso-8859-1\"; format=flowed", "28591" },
                new[] { "text/plain; charset='utf-16'", "1200" },
                new[] { "text/plain", "65001" },
                new[] { "text/plain; charset", "65001" },
            };
            foreach (string culture in Cultures.Tested)
            {
                foreach (string[] row in rows)
                {
                    var headers = new Dictionary<string, string>();
                    headers["CONTENT-TYPE"] = row[0];
                    Encoding encoding = null;
                    Cultures.Under(culture, delegate { encoding = EncodingOf(headers); });
                    Check.Equal(int.Parse(row[1]), encoding.CodePage, Check.Show(row[0]) + " under " + Check.Show(culture));
                }
            }
        }

        [Case]
        static void RejectedNamesLogAndFallBackToUtf8()
        {
            foreach (string name in new[] { "x-nope", "shift_jis" })
            {
                var headers = new Dictionary<string, string>();
                headers["CONTENT-TYPE"] = "text/plain; charset=" + name;
                Host.StartCapture();
                Encoding encoding = EncodingOf(headers);
                string log = Host.TakeLog();
                Host.StopCapture();
                Check.Equal(65001, encoding.CodePage, name + " falls back to UTF-8");
                Check.That(log.Contains(name), name + " is logged through Debug.Log: " + Check.Show(log));
            }
        }

        static readonly string[] kHeaderFragments = {
            "HTTP", "HTTP/1.1 200 OK", ": ", ":", " ", "\r\n", "\n", "\r", "Content-Type", "charset=", "i", "I",
            "\u0130", "\u0131", "\u00df", "x-index", "location", "="
        };

        // Any text parses without an exception under any culture; every key but the status key is its own
        // invariant upper case and no value holds a line break.
        [Case]
        static void AnyHeaderTextParses()
        {
            var random = new RandomText(1217, kHeaderFragments);
            int bad = 0;
            for (int i = 0; i < 2000 && bad < 5; ++i)
            {
                string input = random.Make(24);
                string culture = Cultures.Tested[random.Next(Cultures.Tested.Length)];
                string label = "input " + i + " " + Check.Show(input) + " under " + Check.Show(culture);
                Dictionary<string, string> headers = null;
                Cultures.Under(culture, delegate {
                    if (!Check.NoThrow(delegate { headers = WWW.ParseHeaderText(input); }, label))
                        ++bad;
                });
                if (headers == null)
                    continue;
                foreach (KeyValuePair<string, string> entry in headers)
                {
                    if (!Check.That(entry.Key == entry.Key.ToUpperInvariant(), label + ": the key " + Check.Show(entry.Key)))
                        ++bad;
                    if (!Check.That(entry.Value.IndexOf('\n') == -1 && entry.Value.IndexOf('\r') == -1,
                                    label + ": the value " + Check.Show(entry.Value)))
                        ++bad;
                }
            }
        }

        static readonly string[] kEscapeFragments = { "%", "%2", "%41", "%4g", "%zz", "+", "a", " ", "%%", "\u00e9", "%C3%A9" };

        // Unescaping never throws; its text agrees with decoding the bytes; decoded bytes are never more
        // than the input's.
        [Case]
        static void AnyTextUnescapes()
        {
            Func<byte[], byte, byte, byte[]> decode = DecodeBytes();
            var random = new RandomText(37, kEscapeFragments);
            int bad = 0;
            for (int i = 0; i < 2000 && bad < 5; ++i)
            {
                string input = random.Make(16);
                string label = "input " + i + " " + Check.Show(input);
                string text = null;
                if (!Check.NoThrow(delegate { text = WWW.UnescapeText(input); }, label))
                {
                    ++bad;
                    continue;
                }
                string expected = input.IndexOf('%') == -1 && input.IndexOf('+') == -1
                                      ? input
                                      : Encoding.UTF8.GetString(decode(Encoding.ASCII.GetBytes(input), 37, 43));
                if (!Check.Equal(expected, text, label + ": the one-string and the byte path"))
                    ++bad;
            }
            Check.Equal(null, WWW.UnescapeText(null), "null");
            Check.Equal("a b", WWW.UnescapeText("a b"), "blanks without escapes");
            Check.Equal("a b\u00e9?", WWW.UnescapeText("a+b%C3%A9%zz"), "a plus, an escaped UTF-8 pair, a bad pair");
            Check.Equal("%4", WWW.UnescapeText("%4"), "an escape too close to the end");

            for (int i = 0; i < 2000 && bad < 5; ++i)
            {
                byte[] input = random.Bytes(40);
                byte escape = (byte)random.Next(256);
                byte space = (byte)random.Next(256);
                byte[] output = null;
                string label = "bytes " + i + " (" + BitConverter.ToString(input) + ") escape " + escape + " space " + space;
                if (!Check.NoThrow(delegate { output = decode(input, escape, space); }, label))
                {
                    ++bad;
                    continue;
                }
                if (!Check.That(output.Length <= input.Length, label + ": " + output.Length + " bytes out"))
                    ++bad;
            }
        }

        // Every byte pair: the digit values of either case, any other byte its own code, and "?" once a
        // value passes 15.
        [Case]
        static void EveryHexPairDecodes()
        {
            Func<byte[], int, byte> hexPair = HexPairToByte();
            int bad = 0;
            var pair = new byte[3];
            for (int high = 0; high < 256 && bad < 5; ++high)
            {
                for (int low = 0; low < 256 && bad < 5; ++low)
                {
                    pair[1] = (byte)high;
                    pair[2] = (byte)low;
                    int a = DigitValue(high);
                    int b = DigitValue(low);
                    int expected = a > 15 || b > 15 ? 63 : a * 16 + b;
                    if (!Check.Equal((byte)expected, hexPair(pair, 1), "the pair " + high + ", " + low))
                        ++bad;
                }
            }
            pair[2] = (byte)'1';
            Check.Throws<IndexOutOfRangeException>(delegate { hexPair(pair, 2); }, "a pair past the end");
        }

        static int DigitValue(int b)
        {
            if (b >= '0' && b <= '9')
                return b - '0';
            if (b >= 'A' && b <= 'F')
                return b - 'A' + 10;
            if (b >= 'a' && b <= 'f')
                return b - 'a' + 10;
            return b;
        }
    }
}
