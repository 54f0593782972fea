using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;

namespace HalvoCases
{
    // Runs the cases of one fixture class and reports each failing case with its failures, then a line
    // "N passed, N failed". The native host calls Run and FailedCount by name.
    public static class CaseRunner
    {
        static int lastFailed;

        public static int FailedCount()
        {
            return lastFailed;
        }

        public static string Run(string assemblyName, string className)
        {
            var report = new StringBuilder();
            int passed = 0;
            int failed = 0;
            Type fixture = FindClass(assemblyName, className, report);
            if (fixture != null)
            {
                List<MethodInfo> cases = CasesOf(fixture);
                if (cases.Count == 0)
                {
                    report.Append("The fixture class ").Append(fixture.FullName).Append(" has no cases\n");
                    failed = 1;
                }
                foreach (MethodInfo method in cases)
                {
                    if (RunCase(fixture, method, report))
                        ++passed;
                    else
                        ++failed;
                }
            }
            else
            {
                failed = 1;
            }
            report.Append(passed).Append(" passed, ").Append(failed).Append(" failed\n");
            lastFailed = failed;
            return report.ToString();
        }

        static Type FindClass(string assemblyName, string className, StringBuilder report)
        {
            foreach (Assembly assembly in AppDomain.CurrentDomain.GetAssemblies())
            {
                if (assembly.GetName().Name != assemblyName)
                    continue;
                Type[] types;
                try
                {
                    types = assembly.GetTypes();
                }
                catch (ReflectionTypeLoadException e)
                {
                    report.Append("The assembly ").Append(assemblyName).Append(" has classes that do not load: ")
                        .Append(e.Message).Append('\n');
                    return null;
                }
                foreach (Type type in types)
                {
                    if (type.Name == className || type.FullName == className)
                        return type;
                }
                report.Append("No fixture class ").Append(className).Append(" in ").Append(assemblyName).Append('\n');
                return null;
            }
            report.Append("The assembly ").Append(assemblyName).Append(" is not loaded\n");
            return null;
        }

        // In declaration order, so a report reads like the source.
        static List<MethodInfo> CasesOf(Type fixture)
        {
            var cases = new List<MethodInfo>();
            const BindingFlags flags =
                BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic |
                BindingFlags.DeclaredOnly;
            foreach (MethodInfo method in fixture.GetMethods(flags))
            {
                if (method.IsDefined(typeof(CaseAttribute), false))
                    cases.Add(method);
            }
            cases.Sort(delegate(MethodInfo a, MethodInfo b) { return a.MetadataToken.CompareTo(b.MetadataToken); });
            return cases;
        }

        static bool RunCase(Type fixture, MethodInfo method, StringBuilder report)
        {
            string name = fixture.Name + "." + method.Name;
            Check.TakeFailures();
            if (!method.IsStatic || method.GetParameters().Length != 0 || method.ReturnType != typeof(void))
            {
                report.Append("FAILED ").Append(name).Append(": a case is a static void method without parameters\n");
                return false;
            }
            string thrown = null;
            try
            {
                method.Invoke(null, null);
            }
            catch (TargetInvocationException e)
            {
                thrown = Check.Describe(e.InnerException != null ? e.InnerException : e);
            }
            catch (Exception e)
            {
                thrown = Check.Describe(e);
            }
            List<string> failures = Check.TakeFailures();
            if (thrown == null && failures.Count == 0)
                return true;
            report.Append("FAILED ").Append(name).Append('\n');
            foreach (string failure in failures)
                report.Append("  ").Append(failure).Append('\n');
            if (thrown != null)
                report.Append("  threw ").Append(thrown).Append('\n');
            return false;
        }
    }
}
