using System;

namespace HalvoEngine
{
    // Marks a private script field that the engine serializes all the same.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class SerializeField : Attribute
    {
    }
}
