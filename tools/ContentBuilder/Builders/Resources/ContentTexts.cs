using System.Text;

// The text tables (the English one and the common one, in UTF-8) and the pictures the texture loader reads
// (PNG bytes in text assets under the loader's prefix). A table is the game's form: key and text fields
// split at every comma, an entry a line "key,text,"; a comma inside a text is written '|'.
[ContentResources]
public sealed class ContentTexts : ContentBuilder
{
    // The pictures: name, size, the atlas cell whose colour they show.
    public static readonly string[] PictureNames = { "Banner", "Parents" };
    public static readonly int[][] PictureSizes = { new int[] { 64, 32 }, new int[] { 32, 32 } };
    public static readonly int[] PictureCells = { 60, 61 };
    public const int PictureSquare = 8;

    // The entries of the English table, key then text; every scene's name and the labels' keys.
    public static string[] EnglishEntries()
    {
        var entries = new System.Collections.Generic.List<string>();
        foreach (string scene in GameNames.Scenes.List)
        {
            entries.Add("scene." + scene);
            entries.Add(scene);
        }
        entries.AddRange(new string[] { "greeting", "Welcome to the eatery!", GameNamesLauncher.Texts.ToggleOn, "On",
                                        GameNamesLauncher.Texts.ToggleOff, "Off" });
        return entries.ToArray();
    }

    public static readonly string[] CommonEntries = { "title", "Halvo Eatery", "greeting.de", "Grüße 1/2" };

    public static string EnglishTable()
    {
        return TableText(EnglishEntries());
    }

    public static string CommonTable()
    {
        return TableText(CommonEntries);
    }

    static string TableText(string[] entries)
    {
        // No comma after the last text: the game reads both tables as one run of fields, so a trailing empty
        // field would shift the common table's keys onto texts.
        StringBuilder text = new StringBuilder();
        for (int i = 0; i + 1 < entries.Length; i += 2)
        {
            if (i > 0)
                text.Append(",\n");
            text.Append(entries[i]).Append(',').Append(entries[i + 1].Replace(',', '|'));
        }
        return text.ToString();
    }

    public override void Build(SceneBuild s)
    {
        Table(GameNames.Texts.English, EnglishTable());
        Table(GameNames.Texts.Common, CommonTable());
        for (int i = 0; i < PictureNames.Length; ++i)
            HalvoContentAuthoring.AddResource(KitNames.LoaderResourcePrefix + PictureNames[i],
                                              HalvoContentAuthoring.MakePicture(PictureNames[i], PictureSizes[i][0],
                                                                                PictureSizes[i][1], PictureCells[i], PictureSquare));
    }

    static void Table(string name, string text)
    {
        HalvoContentAuthoring.AddResource(GameNames.Resources.TextTablePrefix + name,
                                          HalvoContentAuthoring.MakeTextAsset(name, Encoding.UTF8.GetBytes(text)));
    }
}
