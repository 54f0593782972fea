using System;

// A build refused: the message names the scene, object or field at fault, and ends the build.
public sealed class ContentBuildException : Exception
{
    public ContentBuildException(string message) : base(message)
    {
    }
}
