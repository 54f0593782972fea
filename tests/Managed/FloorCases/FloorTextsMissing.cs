using HalvoEngine;

namespace HalvoCases.Floor
{
    // Without the language's table and without English (a process of its own, before any table exists).
    public static class FloorTextsMissing
    {
        [Case]
        static void NoTableLeavesTheTableAndLogsAnError()
        {
            FloorKit.Clear();
            LocalizationManager.LoadTable(SystemLanguage.Dutch);
            string log = FloorKit.TakeLog();
            Check.Equal(1, FloorKit.Count(log, GameNamesFoundations.Logs.TableMissing + "Dutch"), "an error: " + log);
            Check.Equal((SystemLanguage)(-1), LocalizationManager.CurrentLanguage, "no language recorded");
            Check.Equal("", LocalizationManager.GetText("hello"), "no table");
            // Once English is there, the next call loads it.
            FloorCaseHost.AddTextResource(LocalizationManager.LanguagePath(SystemLanguage.English), "hello,Hi,\n");
            LocalizationManager.LoadTable(SystemLanguage.Dutch);
            Check.Equal("Hi", LocalizationManager.GetText("hello"), "English for Dutch");
            FloorKit.Clear();
        }
    }
}
