using System;

namespace HalvoEngine
{
    // Modifier bits of an event; key descriptions write the first four with the prefixes #, ^, & and %.
    [Flags]
    public enum EventModifiers
    {
        None = 0,
        Shift = 1,
        Control = 2,
        Alt = 4,
        Command = 8,
        Numeric = 16,
        CapsLock = 32,
        FunctionKey = 64,
    }
}
