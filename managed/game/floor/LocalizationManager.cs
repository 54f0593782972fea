using System;
using System.Collections.Generic;
using HalvoEngine;

// The key-to-text table of the system language, from two text assets (the language's and the common
// one) of comma-separated fields alternating key and text; live labels are told when it changes.
public static class LocalizationManager
{
    // Outside SystemLanguage, so the first load always loads.
    const SystemLanguage NoLanguage = (SystemLanguage)(-1);

    static Dictionary<string, string> table;
    static List<Action> refreshCallbacks;
    static SystemLanguage currentLanguage = NoLanguage;

    public static SystemLanguage CurrentLanguage
    {
        get { return currentLanguage; }
    }

    public static void LoadTable(SystemLanguage language)
    {
        if (language == currentLanguage)
            return;
        TextAsset asset = LoadAsset(LanguagePath(language));
        if (asset == null)
            asset = LoadAsset(LanguagePath(SystemLanguage.English));
        if (asset == null)
        {
            // Neither the language nor English: keep what is shown rather than blank every label.
            Debug.LogError(GameNamesFoundations.Logs.TableMissing + language.ToString());
            return;
        }
        TextAsset common = LoadAsset(CommonPath);
        table = ParseTable(asset.text, common != null ? common.text : null);
        currentLanguage = language;
        if (refreshCallbacks != null)
        {
            // A label may unregister while it refreshes.
            Action[] callbacks = refreshCallbacks.ToArray();
            for (int i = 0; i < callbacks.Length; ++i)
                callbacks[i]();
        }
    }

    // The language fields then the common ones, paired in one running sequence; a key given twice keeps
    // its later text, with a log line.
    public static Dictionary<string, string> ParseTable(string languageText, string commonText)
    {
        List<string> fields = new List<string>(languageText.Split(','));
        if (commonText != null)
            fields.AddRange(commonText.Split(','));
        char[] lineEnds = { '\r', '\n' };
        var built = new Dictionary<string, string>(fields.Count / 2);
        string key = null;
        bool onKey = true;
        foreach (string field in fields)
        {
            if (onKey)
            {
                key = field.Trim(lineEnds);
            }
            else
            {
                if (built.ContainsKey(key))
                    Debug.Log(GameNamesFoundations.Logs.TableKeyTwice + key);
                built[key] = field;
                Debug.Log(GameNamesFoundations.Logs.TableEntry + key + " = " + field);
            }
            onKey = !onKey;
        }
        return built;
    }

    public static string GetText(string key)
    {
        string text;
        if (table == null || key == null || !table.TryGetValue(key, out text) || text == null)
            return "";
        return text.Replace('|', ',');
    }

    public static void RegisterLabel(Action callback)
    {
        if (refreshCallbacks == null)
            refreshCallbacks = new List<Action>();
        refreshCallbacks.Remove(callback);
        refreshCallbacks.Add(callback);
    }

    public static void UnregisterLabel(Action callback)
    {
        if (refreshCallbacks == null)
            refreshCallbacks = new List<Action>();
        refreshCallbacks.Remove(callback);
    }

    public static string LanguagePath(SystemLanguage language)
    {
        return GameNames.Resources.TextTablePrefix + language.ToString();
    }

    public static string CommonPath
    {
        get { return GameNames.Resources.TextTablePrefix + GameNames.Texts.Common; }
    }

    static TextAsset LoadAsset(string path)
    {
        return Resources.Load(path) as TextAsset;
    }

    // For cases that need a process's first load again.
    internal static void ResetForTests()
    {
        table = null;
        refreshCallbacks = null;
        currentLanguage = NoLanguage;
    }
}
