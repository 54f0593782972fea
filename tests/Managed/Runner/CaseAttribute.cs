using System;

namespace HalvoCases
{
    // Marks a static, parameterless, void method of a fixture class as one case.
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false, Inherited = false)]
    public sealed class CaseAttribute : Attribute
    {
    }
}
