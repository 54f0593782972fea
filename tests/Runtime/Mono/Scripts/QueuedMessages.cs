using System.Globalization;
using HalvoEngine;

namespace HalvoTests
{
    // Receives messages of the native queue and writes the argument's managed shape into the journal.
    public class QueuedMessageReceiver : MonoBehaviour
    {
        public void Take(object value) { Journal.Add(name + ":" + Describe(value)); }
        public void TakeNothing() { Journal.Add(name + ":nothing"); }

        static string Describe(object value)
        {
            if (value == null)
                return "null";
            if (value is int)
                return "Int32 " + ((int)value).ToString(CultureInfo.InvariantCulture);
            if (value is float)
                return "Single " + ((float)value).ToString(CultureInfo.InvariantCulture);
            if (value is string)
                return "String '" + value + "'";
            object[] array = value as object[];
            if (array != null && value.GetType() == typeof(object[]))
            {
                string text = "Object[](";
                for (int i = 0; i < array.Length; ++i)
                    text += (i > 0 ? "," : "") + Describe(array[i]);
                return text + ")";
            }
            return value.GetType().FullName;
        }
    }
}
