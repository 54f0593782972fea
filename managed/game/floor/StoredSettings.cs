using System.Collections.Generic;
using HalvoEngine;

// The player's four options, kept across runs as one string of name=value pieces joined by "&" in the
// player preferences; read once per process.
public class StoredSettings
{
    static StoredSettings cached;

    public bool FirstOption = true;
    public bool SecondOption = true;
    public bool ThirdOption = true;
    public bool FourthOption = true;

    static readonly string[] OptionNames = {
        GameNamesFoundations.Settings.FirstOption,
        GameNamesFoundations.Settings.SecondOption,
        GameNamesFoundations.Settings.ThirdOption,
        GameNamesFoundations.Settings.FourthOption,
    };

    public static StoredSettings Load()
    {
        if (cached != null)
            return cached;
        cached = new StoredSettings();
        if (PlayerPrefs.HasKey(GameNamesFoundations.Settings.Key))
        {
            string stored = PlayerPrefs.GetString(GameNamesFoundations.Settings.Key);
            Debug.Log(GameNamesFoundations.Logs.SettingsRead + stored);
            if (!cached.Parse(stored))
            {
                Debug.Log(GameNamesFoundations.Logs.SettingsMalformed + stored);
                PlayerPrefs.DeleteKey(GameNamesFoundations.Settings.Key);
            }
        }
        return cached;
    }

    public static void Save()
    {
        string text = Load().Serialize();
        Debug.Log(GameNamesFoundations.Logs.SettingsWritten + text);
        if (text != null)
            PlayerPrefs.SetString(GameNamesFoundations.Settings.Key, text);
    }

    public string Serialize()
    {
        bool[] values = { FirstOption, SecondOption, ThirdOption, FourthOption };
        var pieces = new string[values.Length];
        for (int i = 0; i < values.Length; ++i)
            pieces[i] = OptionNames[i] + "=" + values[i].ToString();
        return string.Join("&", pieces);
    }

    // Every piece must be one name and one value, and a known name's value exactly "True" or "False";
    // only then does any option change. A stored value that is no boolean text fails the whole string, as
    // a piece without its "=" does; a name given twice takes its later value.
    public bool Parse(string stored)
    {
        var pairs = new List<KeyValuePair<int, bool>>();
        foreach (string piece in stored.Split('&'))
        {
            string[] parts = piece.Split('=');
            if (parts.Length != 2)
                return false;
            int option = System.Array.IndexOf(OptionNames, parts[0]);
            if (option < 0)
                continue;
            // Only the platform's own texts: a hand-edited "true" or " True" is as unreadable as "maybe".
            bool value;
            if (parts[1] == bool.TrueString)
                value = true;
            else if (parts[1] == bool.FalseString)
                value = false;
            else
                return false;
            pairs.Add(new KeyValuePair<int, bool>(option, value));
        }
        foreach (KeyValuePair<int, bool> pair in pairs)
        {
            switch (pair.Key)
            {
                case 0: FirstOption = pair.Value; break;
                case 1: SecondOption = pair.Value; break;
                case 2: ThirdOption = pair.Value; break;
                default: FourthOption = pair.Value; break;
            }
        }
        return true;
    }

    // A fresh process's first Load again, for cases.
    internal static void ResetForTests()
    {
        cached = null;
    }
}
