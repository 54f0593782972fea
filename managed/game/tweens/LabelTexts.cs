// The label and field literals of the game's scripts, one place for each text.
public static class LabelTexts
{
    public const string WordSeparatorText = " ";
    public const string LineBreakText = "\n";
    public const string FieldStripText = "\r";
    public const string QuoteMarkText = "\"";
    public const string FieldJoinText = ",";
}
