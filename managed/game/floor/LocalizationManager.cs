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
        int fields = FieldCount(languageText) + (commonText != null ? FieldCount(commonText) : 0);
        var built = new Dictionary<string, string>(fields / 2);
        string key = null;
        bool onKey = true;
        AddFields(languageText, built, ref key, ref onKey);
        if (commonText != null)
            AddFields(commonText, built, ref key, ref onKey);
        return built;
    }

    static int FieldCount(string text)
    {
        int count = 1;
        for (int comma = text.IndexOf(','); comma >= 0; comma = text.IndexOf(',', comma + 1))
            ++count;
        return count;
    }

    // One scan over the text's comma-separated fields: a key is cut from the text already trimmed of its
    // line ends, so no untrimmed copy or field array is made on the way.
    static void AddFields(string text, Dictionary<string, string> built, ref string key, ref bool onKey)
    {
        int start = 0;
        while (true)
        {
            int comma = text.IndexOf(',', start);
            int end = comma >= 0 ? comma : text.Length;
            if (onKey)
            {
                int first = start;
                int last = end;
                while (first < last && IsLineEnd(text[first]))
                    ++first;
                while (last > first && IsLineEnd(text[last - 1]))
                    --last;
                key = text.Substring(first, last - first);
            }
            else
            {
                string field = text.Substring(start, end - start);
                int before = built.Count;
                built[key] = field;
                if (built.Count == before)
                    Debug.Log(GameNamesFoundations.Logs.TableKeyTwice + key);
                Debug.Log(string.Concat(GameNamesFoundations.Logs.TableEntry, key, " = ", field));
            }
            onKey = !onKey;
            if (comma < 0)
                return;
            start = comma + 1;
        }
    }

    static bool IsLineEnd(char c)
    {
        return c == '\r' || c == '\n';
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
