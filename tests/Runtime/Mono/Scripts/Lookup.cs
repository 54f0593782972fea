namespace HalvoTests
{
    // Method lookups by name and search flags.
    public class LookupBase
    {
        public void BaseOnly()
        {
        }

        public static int Shared()
        {
            return 1;
        }

        public void WithArgument(int value)
        {
        }
    }

    public class LookupDerived : LookupBase
    {
        public void Own()
        {
        }

        public static void Shared(int value)
        {
        }
    }

    public class NotAWrapper
    {
    }
}

// Same name as a core-library class: lookups across the assemblies find the core library's first.
namespace System.Collections
{
    public class ArrayList
    {
    }
}
