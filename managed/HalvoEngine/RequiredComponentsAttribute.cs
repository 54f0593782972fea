using System;

namespace HalvoEngine
{
    // Lists the components a script needs on its game object.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequiredComponentsAttribute : Attribute
    {
        public Type firstType;
        public Type secondType;
        public Type thirdType;

        public RequiredComponentsAttribute(Type requiredComponent)
        {
            firstType = requiredComponent;
        }
    }
}
