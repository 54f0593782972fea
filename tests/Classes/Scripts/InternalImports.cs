using System.Runtime.InteropServices;

namespace HalvoEntryTests
{
    // Calls into the executable through the "__Internal" library name.
    public static class InternalImports
    {
        [DllImport("__Internal")]
        static extern int HalvoEntryTestTwice(int value);

        public static int Twice(int value)
        {
            return HalvoEntryTestTwice(value);
        }
    }
}
