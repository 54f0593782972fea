using System.Collections;
using HalvoEngine;

// A message the page in the web view posted: path, query mark, then key-value pairs.
public class WebMediatorMessage
{
    public string path;
    public Hashtable parameters;

    // Page text comes from outside: a pair without the key-value mark keeps its key with an empty value
    // instead of losing the message. Only the piece after the first query mark is read.
    public WebMediatorMessage(string text)
    {
        parameters = new Hashtable();
        if (text == null)
        {
            path = "";
            return;
        }
        char queryMark = DialectTexts.MessageQueryMark[0];
        char separator = DialectTexts.ParameterSeparator[0];
        char keyValueMark = DialectTexts.KeyValueMark[0];
        int query = text.IndexOf(queryMark);
        if (query < 0)
        {
            path = text;
            return;
        }
        path = text.Substring(0, query);
        int start = query + 1;
        int end = text.IndexOf(queryMark, start);
        if (end < 0)
            end = text.Length;
        while (start <= end)
        {
            int pairEnd = text.IndexOf(separator, start, end - start);
            if (pairEnd < 0)
                pairEnd = end;
            int mark = text.IndexOf(keyValueMark, start, pairEnd - start);
            if (mark < 0)
            {
                parameters[text.Substring(start, pairEnd - start)] = "";
            }
            else
            {
                int valueEnd = text.IndexOf(keyValueMark, mark + 1, pairEnd - mark - 1);
                if (valueEnd < 0)
                    valueEnd = pairEnd;
                parameters[text.Substring(start, mark - start)] =
                    WWW.UnescapeText(text.Substring(mark + 1, valueEnd - mark - 1));
            }
            start = pairEnd + 1;
        }
    }

    public virtual void Main()
    {
    }
}
