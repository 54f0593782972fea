using System;
using System.Collections.Generic;
using System.Xml;
using HalvoEngine;

// What the game server's configuration document holds, read without touching anything: the start-up
// manager stores it. The document comes from outside: one that is not well-formed (or declares a document
// type) gives nothing; a banner text of an unknown or repeated language, or without its text, is skipped
// with a log line and the rest is read. A value the document does not hold stays null.
public sealed class StartupResponse
{
    public bool wellFormed;
    public bool hasRoot;
    public string serverId;
    public string link1;
    public string link2;
    public string link3;
    public string link4;
    public string imageUrl;
    public string bannerLinkUrl;
    public string secondLinkUrl;
    public Dictionary<SystemLanguage, string> bannerTexts;

    public static StartupResponse Read(string text)
    {
        var response = new StartupResponse();
        var document = new XmlDocument();
        document.XmlResolver = null;
        try
        {
            var settings = new XmlReaderSettings();
            // No document type may reach out for entities or other files.
            settings.DtdProcessing = DtdProcessing.Prohibit;
            settings.XmlResolver = null;
            using (var reader = XmlReader.Create(new System.IO.StringReader((text ?? "").Trim()), settings))
                document.Load(reader);
        }
        catch (XmlException error)
        {
            Debug.Log(GameNamesLauncher.Logs.NotWellFormed + error.Message);
            return response;
        }
        response.wellFormed = true;
        XmlNode root = null;
        foreach (XmlNode node in document.ChildNodes)
            if (node.Name == GameNamesLauncher.Response.Root)
                root = node;
        if (root == null)
            return response;
        response.hasRoot = true;
        XmlNode imageBlock = null;
        XmlNode linkBlock = null;
        foreach (XmlNode child in root.ChildNodes)
        {
            switch (child.Name)
            {
                case GameNamesLauncher.Response.ImageBlock:
                    imageBlock = child;
                    break;
                case GameNamesLauncher.Response.LinkBlock:
                    linkBlock = child;
                    break;
                case GameNamesLauncher.Preferences.ServerId:
                    response.serverId = child.InnerText;
                    break;
                case GameNamesLauncher.Preferences.Link1:
                    response.link1 = child.InnerText;
                    break;
                case GameNamesLauncher.Preferences.Link2:
                    response.link2 = child.InnerText;
                    break;
                case GameNamesLauncher.Preferences.Link3:
                    response.link3 = child.InnerText;
                    break;
                case GameNamesLauncher.Preferences.Link4:
                    response.link4 = child.InnerText;
                    break;
                case GameNamesLauncher.Response.BannerTexts:
                    response.bannerTexts = ReadBannerTexts(child);
                    break;
            }
        }
        if (imageBlock != null)
        {
            response.imageUrl = ChildText(imageBlock, GameNamesLauncher.Response.ImageAddress);
            response.bannerLinkUrl = ChildText(imageBlock, GameNamesLauncher.Response.LinkAddress);
        }
        if (linkBlock != null)
            response.secondLinkUrl = ChildText(linkBlock, GameNamesLauncher.Response.LinkAddress);
        return response;
    }

    static string ChildText(XmlNode block, string name)
    {
        XmlNode child = block[name];
        return child != null ? child.InnerText : null;
    }

    static Dictionary<SystemLanguage, string> ReadBannerTexts(XmlNode element)
    {
        var texts = new Dictionary<SystemLanguage, string>();
        foreach (XmlNode entry in element.ChildNodes)
        {
            if (entry.NodeType != XmlNodeType.Element)
                continue;
            XmlNodeList parts = entry.ChildNodes;
            if (parts.Count < 3)
            {
                Debug.Log(GameNamesLauncher.Logs.ShortBannerText);
                continue;
            }
            string name = parts[0].InnerText;
            // Only a member's own name: Enum.Parse would also take numbers and comma lists.
            if (!Enum.IsDefined(typeof(SystemLanguage), name))
            {
                Debug.Log(GameNamesLauncher.Logs.UnknownLanguage + name);
                continue;
            }
            var language = (SystemLanguage)Enum.Parse(typeof(SystemLanguage), name);
            if (texts.ContainsKey(language))
            {
                Debug.Log(GameNamesLauncher.Logs.RepeatedLanguage + name);
                continue;
            }
            texts.Add(language, parts[2].InnerText);
        }
        return texts;
    }
}
