using System;

namespace HalvoBorderTests
{
    // Compiled from a folder that lies outside the project folder the suite sets.
    public static class Outside
    {
        public static void Fail(string message)
        {
            throw new InvalidOperationException(message);
        }
    }
}
