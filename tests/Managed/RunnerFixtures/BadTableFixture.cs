using HalvoCases;

namespace HalvoCases.Fixtures
{
    // A table with three bad rows among five: the runner's own test expects all three reported.
    public static class BadTableFixture
    {
        [Case]
        static void Doubles()
        {
            int[][] rows = { new[] { 1, 2 }, new[] { 2, 5 }, new[] { 3, 6 }, new[] { 4, 9 }, new[] { 5, 11 } };
            foreach (int[] row in rows)
                Check.Equal(row[1], row[0] * 2, "row " + row[0]);
        }
    }
}
