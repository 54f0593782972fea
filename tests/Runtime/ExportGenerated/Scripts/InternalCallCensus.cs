using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace HalvoBindingTests
{
    public static class InternalCallCensus
    {
        const BindingFlags Declared = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static |
                                      BindingFlags.Instance | BindingFlags.DeclaredOnly;

        // The internal-call name of every extern of the engine assembly: methods, accessors and
        // constructors marked as internal calls.
        public static string[] EngineInternalCalls()
        {
            List<string> names = new List<string>();
            foreach (Type type in typeof(HalvoEngine.Object).Assembly.GetTypes())
            {
                foreach (MethodInfo method in type.GetMethods(Declared))
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        names.Add(type.FullName + "::" + method.Name);
                foreach (ConstructorInfo constructor in type.GetConstructors(Declared))
                    if ((constructor.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        names.Add(type.FullName + "::" + constructor.Name);
            }
            return names.ToArray();
        }
    }
}
