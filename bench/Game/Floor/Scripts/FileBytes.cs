using System.IO;

namespace HalvoBench
{
    // Whether two files hold the same bytes: the two arms of a write bench must do the same work.
    public static class FileBytes
    {
        public const int NotRun = 2;

        // 1 when they do, 0 when not, 2 when either is missing (its arm did not run).
        public static int Same(string path, string other)
        {
            if (!File.Exists(path) || !File.Exists(other))
                return NotRun;
            byte[] a = File.ReadAllBytes(path);
            byte[] b = File.ReadAllBytes(other);
            if (a.Length != b.Length)
                return 0;
            for (int i = 0; i < a.Length; ++i)
                if (a[i] != b[i])
                    return 0;
            return 1;
        }
    }
}
