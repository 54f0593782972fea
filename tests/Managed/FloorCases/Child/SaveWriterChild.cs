using System;
using System.Xml;

// Writes the saved game's file again and again through the game's writer, each document made of many
// elements that all carry the number of its round; it says "writing N" once round N is built and its
// write begins, so the case can kill it in the middle of that write.
public static class SaveWriterChild
{
    public static XmlDocument Round(int round, int elements)
    {
        var document = new XmlDocument();
        XmlElement root = document.CreateElement("Game");
        document.AppendChild(root);
        string value = round.ToString();
        for (int i = 0; i < elements; ++i)
        {
            XmlElement element = document.CreateElement("Entry" + i);
            element.SetAttribute("round", value);
            element.SetAttribute("padding", "................................................................");
            root.AppendChild(element);
        }
        return document;
    }

    public static int Main(string[] args)
    {
        if (args.Length < 1)
            return 2;
        string path = args[0];
        for (int round = 0; ; ++round)
        {
            XmlDocument document = Round(round, 3000);
            Console.Out.WriteLine("writing " + round);
            Console.Out.Flush();
            SaveFileWriter.Write(document, path);
        }
    }
}
