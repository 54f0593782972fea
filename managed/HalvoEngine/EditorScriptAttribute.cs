using System;

namespace HalvoEngine
{
    // Marks a script class that only the editor runs.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class EditorScriptAttribute : Attribute
    {
    }
}
