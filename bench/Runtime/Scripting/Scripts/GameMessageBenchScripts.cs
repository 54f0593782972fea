using System.Text;

namespace HalvoBench
{
    // Page messages of the web view parsed into their path and table, against splitting the same text at
    // the pair separator and the key-value mark.
    public static class GameMessageLoops
    {
        static readonly char[] separators = {'&', '='};

        // "page?key0=value0&key1=value1..." with that many pairs, some of them escaped.
        public static string MessageText(int pairs)
        {
            var text = new StringBuilder("menu/order");
            for (int i = 0; i < pairs; ++i)
            {
                text.Append(i == 0 ? '?' : '&').Append("key").Append(i).Append('=');
                text.Append(i % 4 == 0 ? "two+words%21" : "value").Append(i);
            }
            return text.ToString();
        }

        public static int Parse(string text, int count)
        {
            int total = 0;
            for (int i = 0; i < count; ++i)
                total += new WebMediatorMessage(text).parameters.Count;
            return total;
        }

        public static int Split(string text, int count)
        {
            int total = 0;
            for (int i = 0; i < count; ++i)
                total += text.Split(separators).Length;
            return total;
        }
    }
}
