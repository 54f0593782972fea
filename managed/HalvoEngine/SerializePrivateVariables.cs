using System;

namespace HalvoEngine
{
    // Marks a script class whose private fields the engine serializes.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SerializePrivateVariables : Attribute
    {
    }
}
