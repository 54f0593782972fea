using System.Text;

// The text tables (the English one and the common one, "key=value" lines in UTF-8) and the pictures the
// texture loader reads (PNG bytes in text assets under the loader's prefix).
[ContentResources]
public sealed class ContentTexts : ContentBuilder
{
    // The pictures: name, size, the atlas cell whose colour they show.
    public static readonly string[] PictureNames = { "Banner", "Parents" };
    public static readonly int[][] PictureSizes = { new int[] { 64, 32 }, new int[] { 32, 32 } };
    public static readonly int[] PictureCells = { 60, 61 };
    public const int PictureSquare = 8;

    public static string EnglishTable()
    {
        StringBuilder text = new StringBuilder();
        foreach (string scene in GameNames.Scenes.List)
            text.Append("scene.").Append(scene).Append('=').Append(scene).Append('\n');
        text.Append("greeting=Welcome to the eatery!\n");
        return text.ToString();
    }

    public static string CommonTable()
    {
        return "title=Halvo Eatery\ngreeting.de=Grüße 1/2\n";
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
