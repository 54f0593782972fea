using System;
using System.Globalization;
using System.Threading;

namespace HalvoCases.Engine
{
    // Runs an action under a culture, putting the thread's cultures back afterwards.
    public static class Cultures
    {
        // Turkish: "i" upper-cases to a dotted capital, and culture-aware comparisons differ from ordinal.
        public static readonly string[] Tested = { "", "tr-TR", "de-DE", "ja-JP" };

        public static void Under(string name, Action action)
        {
            CultureInfo culture = Thread.CurrentThread.CurrentCulture;
            CultureInfo uiCulture = Thread.CurrentThread.CurrentUICulture;
            try
            {
                CultureInfo selected = name.Length == 0 ? CultureInfo.InvariantCulture : new CultureInfo(name);
                Thread.CurrentThread.CurrentCulture = selected;
                Thread.CurrentThread.CurrentUICulture = selected;
                action();
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = culture;
                Thread.CurrentThread.CurrentUICulture = uiCulture;
            }
        }
    }
}
