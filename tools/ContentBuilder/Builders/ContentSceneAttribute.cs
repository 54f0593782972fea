using System;

// Marks the builder of one scene of the build list; the name is the scene's name in GameNames.Scenes.
[AttributeUsage(AttributeTargets.Class, AllowMultiple = false, Inherited = false)]
public sealed class ContentSceneAttribute : Attribute
{
    public readonly string Name;

    public ContentSceneAttribute(string name)
    {
        Name = name;
    }
}
