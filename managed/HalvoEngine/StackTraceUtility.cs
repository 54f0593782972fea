using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace HalvoEngine
{
    // Turns exceptions and stack traces into the text the engine logs. The engine finds these
    // members by name. Frames are written as "Namespace.Type:Method (Param, Param) (at file:line)",
    // and the runtime's own frames ("at Namespace.Type.Method (args) [0x0000] in file:line") are
    // rewritten into that shape by PostprocessStacktrace.
    public static class StackTraceUtility
    {
        const string kLineBreak = "\n";
        const string kParameterSeparator = ", ";
        const string kParameterListOpening = " (";
        const string kClosing = ")";
        const string kFileReferenceOpening = " (at ";
        const string kNamespaceSeparator = ".";
        const string kMemberSeparator = ":";
        const string kWrappingPrefix = "Rethrow as ";
        const string kExceptionTypeSeparator = ": ";

        // The runtime's section lines ("--- End of inner exception stack trace ---").
        const string kDroppedPrefix = "--- ";
        // Frames of this utility mark where the engine asked for the text: nothing below is the script's.
        const string kStopPrefix = "HalvoEngine.StackTraceUtility:";
        // A class-library frame followed by a script frame keeps only its name.
        const string kSystemFrameCut = " [0x";
        const string kDroppedText1 = "(wrapper managed-to-native)";
        const string kDroppedText2 = "(wrapper runtime-invoke)";
        const string kDroppedText3 = "(wrapper delegate-invoke)";
        const string kWrapperFramePrefix = "at (wrapper ";
        const string kOffsetEnd = "]";
        const string kRuntimeFramePrefix = "at ";
        const string kOffsetOpening = "[0x";
        const string kUnknownFile = " in <filename unknown>:0";
        const string kRuntimeFileReference = "  in ";

        // Frames of this class are formatted without a file reference.
        const string kPlainClassName = "Debug";
        const string kPlainClassNamespace = "HalvoEngine";

        static readonly string[] kSystemFramePrefixes = {
            "System.", "Mono.", "Microsoft.", "at System.", "at Mono.", "at Microsoft."
        };

        static string projectFolder;

        static StackTraceUtility()
        {
            projectFolder = "";
        }

        public static void SetProjectFolder(string folder)
        {
            projectFolder = folder;
        }

        public static string ExtractStackTrace()
        {
            return FormatStackTrace(new StackTrace(1, true));
        }

        static bool IsSystemFrame(object name)
        {
            string text = (string)name;
            foreach (string prefix in kSystemFramePrefixes)
            {
                if (text.StartsWith(prefix, StringComparison.Ordinal))
                    return true;
            }
            return false;
        }

        public static string ExtractStringFromException(object exception)
        {
            string message, stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + kLineBreak + stackTrace;
        }

        internal static void ExtractStringFromExceptionInternal(object exceptiono, out string message,
                                                                 out string stackTrace)
        {
            if (exceptiono == null)
                throw new ArgumentException("The exception to describe is null.");
            Exception e = exceptiono as Exception;
            if (e == null)
                throw new ArgumentException("The object to describe is not an exception.");

            StringBuilder builder = new StringBuilder(e.StackTrace == null ? 512 : e.StackTrace.Length * 2);
            message = "";
            string trace = "";
            while (e != null)
            {
                if (String.IsNullOrEmpty(trace))
                    trace = e.StackTrace;
                else
                    trace = e.StackTrace + kLineBreak + trace;

                string name = e.GetType().Name;
                string text = e.Message == null ? "" : e.Message;
                if (text.Trim().Length != 0)
                    name = name + kExceptionTypeSeparator + text;
                message = name;

                if (e.InnerException != null)
                    trace = kWrappingPrefix + name + kLineBreak + trace;
                e = e.InnerException;
            }
            builder.Append(trace + kLineBreak);
            builder.Append(FormatStackTrace(new StackTrace(1, true)));
            stackTrace = builder.ToString();
        }

        public static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return String.Empty;
            bool strip = stripEngineInternalInformation;

            string[] lines = oldString.Split('\n');
            StringBuilder builder = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; i++)
                lines[i] = lines[i].Trim();

            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i];
                if (line.Length == 0 || line[0] == '\n' || line.StartsWith(kDroppedPrefix, StringComparison.Ordinal))
                    continue;
                if (strip && line.StartsWith(kStopPrefix, StringComparison.Ordinal))
                    break;
                if (strip && i < lines.Length - 1 && IsSystemFrame(line))
                {
                    if (IsSystemFrame(lines[i + 1]))
                        continue;
                    int cut = line.IndexOf(kSystemFrameCut, StringComparison.Ordinal);
                    if (cut != -1)
                        line = line.Substring(0, cut);
                }
                if (line.IndexOf(kDroppedText1, StringComparison.Ordinal) != -1 ||
                    line.IndexOf(kDroppedText2, StringComparison.Ordinal) != -1 ||
                    line.IndexOf(kDroppedText3, StringComparison.Ordinal) != -1)
                    continue;
                if (strip && line.StartsWith(kWrapperFramePrefix, StringComparison.Ordinal) &&
                    line.EndsWith(kOffsetEnd, StringComparison.Ordinal))
                    continue;
                if (line.StartsWith(kRuntimeFramePrefix, StringComparison.Ordinal))
                    line = line.Remove(0, 3);

                int open = line.IndexOf(kOffsetOpening, StringComparison.Ordinal);
                if (open != -1)
                {
                    int close = line.IndexOf(kOffsetEnd, open, StringComparison.Ordinal);
                    if (close != -1)
                        line = line.Remove(open, close - open + kOffsetEnd.Length);
                }

                line = line.Replace(kUnknownFile, "");
                // An empty search text is rejected by Replace, which would leave every trace unprocessed.
                if (projectFolder.Length > 0)
                    line = line.Replace(projectFolder, "");
                line = line.Replace('\\', '/');

                int fileReference = line.LastIndexOf(kRuntimeFileReference, StringComparison.Ordinal);
                if (fileReference != -1)
                {
                    line = line.Remove(fileReference, kRuntimeFileReference.Length);
                    line = line.Insert(fileReference, kFileReferenceOpening);
                    line = line + kClosing;
                }
                builder.Append(line + kLineBreak);
            }
            return builder.ToString();
        }

        public static string FormatStackTrace(StackTrace stackTrace)
        {
            StringBuilder builder = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;

                string ns = type.Namespace;
                if (!String.IsNullOrEmpty(ns))
                    builder.Append(ns + kNamespaceSeparator);
                builder.Append(type.Name + kMemberSeparator + method.Name + kParameterListOpening);

                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        builder.Append(kParameterSeparator);
                    builder.Append(parameters[p].ParameterType.Name);
                }
                builder.Append(kClosing);

                string file = frame.GetFileName();
                if (file != null && !(type.Name == kPlainClassName && type.Namespace == kPlainClassNamespace))
                {
                    builder.Append(kFileReferenceOpening);
                    if (file.StartsWith(projectFolder, StringComparison.Ordinal))
                        file = file.Substring(projectFolder.Length);
                    builder.Append(file + kMemberSeparator + frame.GetFileLineNumber() + kClosing);
                }
                builder.Append(kLineBreak);
            }
            return builder.ToString();
        }
    }
}
