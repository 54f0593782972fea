using System;
using System.IO;
using System.Xml;
using HalvoEngine;

// Writes and reads the saved game's file so that neither a writer killed midway nor a damaged file
// costs the progress: a new document goes to a temporary file beside the file, is flushed to the disk,
// the current file is kept as the backup, and the temporary one is renamed over it in one step (the
// engine's DurableFile). Plain files and XML only, so a separate process can run it too.
public static class SaveFileWriter
{
    public static string TemporaryPath(string path) { return path + GameNamesFoundations.SaveFile.TemporarySuffix; }
    public static string BackupPath(string path) { return path + GameNamesFoundations.SaveFile.BackupSuffix; }
    public static string DamagedPath(string path) { return path + GameNamesFoundations.SaveFile.DamagedSuffix; }

    public static void Write(XmlDocument document, string path)
    {
        Write(path, document.Save);
    }

    // The same for a document the caller writes straight to the stream.
    public static void Write(string path, Action<Stream> write)
    {
        // The whole document first, so the file gets it in one write.
        var document = new MemoryStream(DocumentBytes);
        write(document);
        // Always a new temporary file: an inode that a name on the disk may still hold (the file's or the
        // backup's, while the last save's link and rename are not on the disk yet) is never written over, and
        // a leftover of a killed writer, which may be a second name of the backup, is unlinked unopened. Only
        // when a file is there does it become the backup, so a damaged file set aside costs no backup.
        DurableFile.ReplaceWithBackup(path, document.GetBuffer(), (int)document.Length, TemporaryPath(path),
                                      BackupPath(path));
    }

    // Room for the floor's snapshot, which is well under this.
    const int DocumentBytes = 2048;

    // The document at the path with its five children, or null and the fault.
    public static XmlDocument Read(string path, out string fault)
    {
        fault = null;
        var document = new XmlDocument();
        try
        {
            using (var stream = new FileStream(path, FileMode.Open, FileAccess.Read, FileShare.Read))
                document.Load(stream);
        }
        catch (Exception e)
        {
            fault = e.GetType().Name + ": " + e.Message;
            return null;
        }
        fault = CheckStructure(document);
        return fault == null ? document : null;
    }

    // The five children by position, and a page number in the view.
    static string CheckStructure(XmlDocument document)
    {
        XmlElement root = document.DocumentElement;
        if (root == null)
            return "no root element";
        int elements = 0;
        foreach (XmlNode node in root.ChildNodes)
            if (node is XmlElement)
                ++elements;
        if (elements < 5)
            return "the root has " + elements + " of its five children";
        int page;
        if (!TryReadInt(Child(root, 3), GameNamesFoundations.SaveFile.Page, out page))
            return "the view has no page number";
        return null;
    }

    // The root's element child at that position, or null.
    public static XmlElement Child(XmlElement root, int index)
    {
        int at = 0;
        foreach (XmlNode node in root.ChildNodes)
        {
            var element = node as XmlElement;
            if (element == null)
                continue;
            if (at == index)
                return element;
            ++at;
        }
        return null;
    }

    public static bool TryReadInt(XmlElement element, string attribute, out int value)
    {
        value = 0;
        if (element == null || !element.HasAttribute(attribute))
            return false;
        return int.TryParse(element.GetAttribute(attribute), System.Globalization.NumberStyles.AllowLeadingSign,
                            System.Globalization.CultureInfo.InvariantCulture, out value);
    }

    // Keeps a file that did not read under its damaged name, replacing an older damaged one.
    public static void KeepDamaged(string path)
    {
        string damaged = DamagedPath(path);
        if (File.Exists(damaged))
            File.Delete(damaged);
        File.Move(path, damaged);
    }
}
