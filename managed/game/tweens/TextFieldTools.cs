using System;
using System.Collections.Generic;

// Splits a comma-separated line whose fields may be quoted (and then hold commas).
public static class TextFieldTools
{
    // An unterminated quoted field at the end of the line is dropped.
    public static string[] SplitQuotedFields(string line)
    {
        List<string> fields = new List<string>();
        if (line == null)
            return fields.ToArray();
        string[] pieces = line.Split(new char[] { ',' }, StringSplitOptions.RemoveEmptyEntries);
        string quote = LabelTexts.QuoteMarkText;
        string held = "";
        bool inQuote = false;
        for (int i = 0; i < pieces.Length; ++i)
        {
            string piece = pieces[i].Replace(LabelTexts.FieldStripText, "");
            if (inQuote)
            {
                if (piece.EndsWith(quote, StringComparison.Ordinal))
                {
                    fields.Add(held + LabelTexts.FieldJoinText + piece.Substring(0, piece.Length - quote.Length));
                    held = "";
                    inQuote = false;
                }
                else
                    held = held + LabelTexts.FieldJoinText + piece;
            }
            // The quote mark alone opens a quoted field: it has no closing mark of its own.
            else if (piece.Length > quote.Length && piece.StartsWith(quote, StringComparison.Ordinal) &&
                     piece.EndsWith(quote, StringComparison.Ordinal))
                fields.Add(piece.Substring(quote.Length, piece.Length - 2 * quote.Length));
            else if (piece.StartsWith(quote, StringComparison.Ordinal))
            {
                inQuote = true;
                held = held + piece.Substring(quote.Length);
            }
            else
                fields.Add(piece);
        }
        return fields.ToArray();
    }
}
