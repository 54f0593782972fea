using System;
using System.Collections.Generic;
using System.Globalization;

namespace HalvoCases
{
    // Checks record a labelled failure and return, so one case reports every bad row of its table.
    // Each answers whether it held, for cases that must not go on after a failed precondition.
    public static class Check
    {
        static List<string> failures = new List<string>();

        internal static List<string> TakeFailures()
        {
            List<string> taken = failures;
            failures = new List<string>();
            return taken;
        }

        public static bool Fail(string label)
        {
            failures.Add(label);
            return false;
        }

        public static bool That(bool condition, string label)
        {
            return condition || Fail(label);
        }

        public static bool Equal<T>(T expected, T actual, string label)
        {
            if (EqualityComparer<T>.Default.Equals(expected, actual))
                return true;
            return Fail(label + ": expected " + Show(expected) + ", got " + Show(actual));
        }

        public static bool NotEqual<T>(T unexpected, T actual, string label)
        {
            if (!EqualityComparer<T>.Default.Equals(unexpected, actual))
                return true;
            return Fail(label + ": did not expect " + Show(actual));
        }

        public static bool Near(double expected, double actual, double tolerance, string label)
        {
            if (Math.Abs(expected - actual) <= tolerance)
                return true;
            return Fail(label + ": expected " + Show(expected) + " within " + Show(tolerance) + ", got " + Show(actual));
        }

        public static bool Null(object actual, string label)
        {
            // A destroyed engine object compares equal to null through its own operator.
            if (actual == null || actual.Equals(null))
                return true;
            return Fail(label + ": expected null, got " + Show(actual));
        }

        public static bool NotNull(object actual, string label)
        {
            if (actual != null && !actual.Equals(null))
                return true;
            return Fail(label + ": expected a value, got null");
        }

        // The action throws an exception of exactly type T (a derived type does not count).
        public static bool Throws<T>(Action action, string label) where T : Exception
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                if (e.GetType() == typeof(T))
                    return true;
                return Fail(label + ": expected " + typeof(T).FullName + ", got " + Describe(e));
            }
            return Fail(label + ": expected " + typeof(T).FullName + ", nothing was thrown");
        }

        public static bool NoThrow(Action action, string label)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                return Fail(label + ": threw " + Describe(e));
            }
            return true;
        }

        public static string Describe(Exception e)
        {
            return e.GetType().FullName + ": " + e.Message;
        }

        // Values as a reader wants them in a failure line: strings quoted with their control characters
        // escaped, numbers in the invariant culture with round-trip precision.
        public static string Show(object value)
        {
            if (value == null)
                return "null";
            string text = value as string;
            if (text != null)
                return Quote(text);
            if (value is char)
                return "'" + Escape(value.ToString()) + "'";
            if (value is double)
                return ((double)value).ToString("R", CultureInfo.InvariantCulture);
            if (value is float)
                return ((float)value).ToString("R", CultureInfo.InvariantCulture);
            IFormattable formattable = value as IFormattable;
            if (formattable != null)
                return formattable.ToString(null, CultureInfo.InvariantCulture);
            return value.ToString();
        }

        public static string Quote(string text)
        {
            return "\"" + Escape(text) + "\"";
        }

        static string Escape(string text)
        {
            var builder = new System.Text.StringBuilder(text.Length + 2);
            foreach (char c in text)
            {
                if (c == '\n')
                    builder.Append("\\n");
                else if (c == '\r')
                    builder.Append("\\r");
                else if (c == '\t')
                    builder.Append("\\t");
                else if (c == '"')
                    builder.Append("\\\"");
                else if (c == '\\')
                    builder.Append("\\\\");
                else if (c < ' ' || (c >= 0x7f && c < 0xa0))
                    builder.Append("\\u").Append(((int)c).ToString("x4", CultureInfo.InvariantCulture));
                else
                    builder.Append(c);
            }
            return builder.ToString();
        }
    }
}
