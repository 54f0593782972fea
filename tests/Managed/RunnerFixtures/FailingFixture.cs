using System;
using HalvoCases;

namespace HalvoCases.Fixtures
{
    // Made to fail: the runner's own test checks how it reports this class.
    public static class FailingFixture
    {
        [Case]
        static void Passes()
        {
            Check.Equal(4, 2 + 2, "the sum");
        }

        [Case]
        static void FailsACheck()
        {
            Check.Equal("abc", "abd", "the text");
            Check.That(true, "a check that holds");
        }

        [Case]
        static void Throws()
        {
            throw new InvalidOperationException("the case gave up");
        }
    }
}
