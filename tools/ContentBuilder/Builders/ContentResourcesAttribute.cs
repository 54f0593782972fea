using System;

// Marks a builder of the resources file: it runs before every scene, and what it makes (prefabs, textures,
// materials, text assets, clips) is written to the resources file, so scenes can point at it.
[AttributeUsage(AttributeTargets.Class, AllowMultiple = false, Inherited = false)]
public sealed class ContentResourcesAttribute : Attribute
{
}
