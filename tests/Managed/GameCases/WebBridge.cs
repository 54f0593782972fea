using System;
using Object = HalvoEngine.Object;
using System.Collections;
using System.Text;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    public static class WebBridge
    {
        [Case]
        static void OperationsBeforeInstallRaiseTheNullReferenceError()
        {
            Check.Throws<NullReferenceException>(() => WebMediator.Show(), "Show");
            Check.Throws<NullReferenceException>(() => WebMediator.LoadUrl("http://127.0.0.1/x"), "LoadUrl");
            Check.Null(WebMediator.PollMessage(), "a poll without a web view");
        }

        [Case]
        static void RequestsOfOneFrameReachThePlugInOnceWithTheLastValue()
        {
            GameHost.StartServiceTrace();
            WebMediator.Install();
            WebMediator.Install();
            Check.Equal("WebViewPlugin::Install\n", GameHost.TakeServiceTrace(), "one install for two calls");
            Check.Equal(1, GameHost.WebViewCount(), "web views");
            GameObject holder = GameObject.Find(DialectTexts.WebMediatorObjectName);
            Check.NotNull(holder, "the mediator's object");

            WebMediator.LoadUrl("http://127.0.0.1/first");
            WebMediator.LoadUrl("http://127.0.0.1/second");
            Check.Equal("", GameHost.TakeServiceTrace(), "nothing before the frame");
            Host.Frame();
            Check.Equal("WebViewPlugin::LoadUrl\n", GameHost.TakeServiceTrace(), "two loads in a frame");
            Check.Equal("http://127.0.0.1/second", GameHost.WebViewUrl(), "the loaded URL");
            Host.Frame();
            Check.Equal("", GameHost.TakeServiceTrace(), "no load on the next frame");

            WebMediator.Show();
            WebMediator.Hide();
            Host.Frame();
            Check.Equal("", GameHost.TakeServiceTrace(), "show then hide in a frame");
            Check.That(!WebMediator.IsVisible(), "hidden");
            WebMediator.Show();
            Host.Frame();
            Check.Equal("WebViewPlugin::SetVisibility\n", GameHost.TakeServiceTrace(), "show");
            Check.That(WebMediator.IsVisible(), "visible");

            WebMediator.SetMargins(10, 20, 30, 40, false);
            Check.Equal("WebViewPlugin::SetMargins\n", GameHost.TakeServiceTrace(), "margins go at once");
        }

        [Case]
        static void PageMessagesArePolledAndParsed()
        {
            WebMediator.Install();
            Check.Null(WebMediator.PollMessage(), "no message");
            GameHost.PostPageMessage("p?a=1&a=2");
            WebMediatorMessage message = WebMediator.PollMessage();
            Check.NotNull(message, "a message");
            if (message == null)
                return;
            Check.Equal("p", message.path, "path");
            Check.Equal(1, message.parameters.Count, "one key");
            Check.Equal("2", message.parameters["a"] as string, "the later value wins");
            GameHost.PostPageMessage("");
            Check.Null(WebMediator.PollMessage(), "an empty message is none");
        }

        struct Parsed
        {
            public string text;
            public string path;
            public string pairs;
        }

        static string Pairs(Hashtable table)
        {
            var keys = new System.Collections.Generic.List<string>();
            foreach (object key in table.Keys)
                keys.Add((string)key);
            keys.Sort(string.CompareOrdinal);
            var text = new StringBuilder();
            foreach (string key in keys)
                text.Append(key).Append(':').Append((string)table[key]).Append(';');
            return text.ToString();
        }

        [Case]
        static void MessageTexts()
        {
            Parsed[] rows =
            {
                new Parsed {text = "table", path = "table", pairs = ""},
                new Parsed {text = "order?dish=soup&count=2", path = "order", pairs = "count:2;dish:soup;"},
                new Parsed {text = "say?text=hello+there%21", path = "say", pairs = "text:hello there!;"},
                new Parsed {text = "p?a=1?b=2", path = "p", pairs = "a:1;"},
                new Parsed {text = "p?a=1=2", path = "p", pairs = "a:1;"},
                new Parsed {text = "?a=", path = "", pairs = "a:;"},
                // A pair without its mark keeps the key: page text is outside input.
                new Parsed {text = "close?now&x=1", path = "close", pairs = "now:;x:1;"},
                new Parsed {text = "p?", path = "p", pairs = ":;"},
                new Parsed {text = "p?a=%", path = "p", pairs = "a:%;"},
            };
            foreach (Parsed row in rows)
            {
                WebMediatorMessage message = null;
                if (!Check.NoThrow(() => message = new WebMediatorMessage(row.text), row.text))
                    continue;
                Check.Equal(row.path, message.path, row.text + " path");
                Check.Equal(row.pairs, Pairs(message.parameters), row.text + " pairs");
            }
        }

        // No text throws, and every key of the text's pairs is in the table.
        [Case]
        static void AnyTextParses()
        {
            const int seed = 5511;
            var random = new System.Random(seed);
            const string alphabet = "ab=&?%+2F ";
            for (int n = 0; n < 400; ++n)
            {
                var builder = new StringBuilder();
                int length = random.Next(0, 24);
                for (int i = 0; i < length; ++i)
                    builder.Append(alphabet[random.Next(alphabet.Length)]);
                string text = builder.ToString();
                string label = "seed " + seed + " text \"" + text + "\"";
                WebMediatorMessage message = null;
                if (!Check.NoThrow(() => message = new WebMediatorMessage(text), label))
                    continue;
                string[] pieces = text.Split('?');
                Check.Equal(pieces[0], message.path, label + " path");
                if (pieces.Length < 2)
                {
                    Check.Equal(0, message.parameters.Count, label + " no pairs");
                    continue;
                }
                foreach (string pair in pieces[1].Split('&'))
                {
                    string key = pair.Split('=')[0];
                    Check.That(message.parameters.ContainsKey(key), label + " key \"" + key + "\"");
                }
            }
        }
    }
}
