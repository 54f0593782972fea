using System;
using System.IO;
using System.Text;
using HalvoEngine;

namespace HalvoBench
{
    // Loops over the engine assembly's stack-trace and header text, and the plain string work each is
    // measured against: splitting a trace at line feeds and joining the lines again, reading a header
    // text line by line.
    public static class TextLoops
    {
        // The runtime's own text of a trace depth frames deep (an exception thrown at the bottom).
        public static string RuntimeTrace(int depth)
        {
            try
            {
                Recurse(depth);
            }
            catch (InvalidOperationException e)
            {
                return e.StackTrace;
            }
            return "";
        }

        static int Recurse(int depth)
        {
            if (depth <= 1)
                throw new InvalidOperationException("the bottom");
            return Recurse(depth - 1) + 1;
        }

        public static string HeaderText(int lines)
        {
            var builder = new StringBuilder("HTTP/1.1 200 OK\r\n");
            string[] names = { "Content-Type", "Content-Length", "Cache-Control", "Set-Cookie", "X-Request-Index" };
            for (int i = 1; i < lines; ++i)
                builder.Append(names[i % names.Length]).Append(i).Append(": value of line ").Append(i).Append("\r\n");
            return builder.ToString();
        }

        public static int Postprocess(string trace, int count)
        {
            int length = 0;
            for (int i = 0; i < count; ++i)
                length += StackTraceUtility.PostprocessStacktrace(trace, true).Length;
            return length;
        }

        public static int SplitJoin(string trace, int count)
        {
            int length = 0;
            for (int i = 0; i < count; ++i)
            {
                string[] lines = trace.Split('\n');
                var builder = new StringBuilder(trace.Length);
                for (int j = 0; j < lines.Length; ++j)
                    builder.Append(lines[j]).Append('\n');
                length += builder.ToString().Length;
            }
            return length;
        }

        public static int ParseHeaders(string text, int count)
        {
            int entries = 0;
            for (int i = 0; i < count; ++i)
                entries += WWW.ParseHeaderText(text).Count;
            return entries;
        }

        public static int ReadLines(string text, int count)
        {
            int length = 0;
            for (int i = 0; i < count; ++i)
            {
                var reader = new StringReader(text);
                string line;
                while ((line = reader.ReadLine()) != null)
                    length += line.Length;
            }
            return length;
        }
    }
}
