using System;
using System.Collections.Generic;

namespace HalvoBorderTests
{
    // Methods the invocation suite calls from native code.
    public class Callee
    {
        public int value;

        public static void Empty()
        {
        }

        public static int Twice(int a)
        {
            return a * 2;
        }

        public int Value()
        {
            return value;
        }

        public static bool No()
        {
            return false;
        }

        public static bool Yes()
        {
            return true;
        }

        public static bool Fails()
        {
            throw new InvalidOperationException("callee failed");
        }

        // Numbers are written digit by digit: the class library's formatting reads the process's locale.
        public static string Describe(bool flag, int number, float fraction, string text, object thing, int[] list)
        {
            return (flag ? "True" : "False") + " " + Digits(number) + " " + Digits((int)(fraction * 100)) + "% " +
                   text + " " + (thing == null ? "null" : thing.GetType().Name) + " " +
                   (list == null ? "null" : Digits(list.Length));
        }

        static string Digits(int n)
        {
            if (n < 0)
                return "-" + Digits(-n);
            string digits = "";
            do
            {
                digits = (char)('0' + n % 10) + digits;
                n /= 10;
            } while (n != 0);
            return digits;
        }

        public static int Sum(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9)
        {
            return a0 + a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9;
        }

        public static string TakesCallee(Callee callee)
        {
            return callee == null ? "none" : callee.GetType().Name;
        }

        // 2^24 + 1 survives only in double precision: single precision rounds the sum back to 2^24,
        // and the difference to 0.
        public static float Difference(float big, float one)
        {
            return (big + one) - big;
        }

        // The innermost frame lies in a file outside the project folder.
        public static void FailsOutside()
        {
            Outside.Fail("outside failed");
        }

        // An exception wrapping two more, each thrown so that each carries its own stack.
        public static Exception Nested()
        {
            try
            {
                try
                {
                    try
                    {
                        throw new InvalidOperationException("innermost");
                    }
                    catch (Exception e)
                    {
                        throw new ArgumentException("middle", e);
                    }
                }
                catch (Exception e)
                {
                    throw new Exception("outer", e);
                }
            }
            catch (Exception e)
            {
                return e;
            }
        }

        public static string WhereAmI(int a, string b)
        {
            return HalvoEngine.StackTraceUtility.ExtractStackTrace();
        }

        public static string Here()
        {
            return HalvoEngine.StackTraceUtility.ExtractStackTrace();
        }

        public static void FailsWithLoneSurrogate()
        {
            throw new InvalidOperationException("a" + (char)0xDC00 + "b");
        }

        public static void FailsInside()
        {
            throw new ArgumentException("inside failed");
        }
    }

    public class DerivedCallee : Callee
    {
    }

    // What the backend operations are checked against.
    public class Constructed
    {
        public int value;
        public List<int> numbers;

        public Constructed()
        {
            value = 5;
        }

        public Constructed(int start)
        {
            value = start;
        }

        [Obsolete("kept for old scripts")]
        public static void Old()
        {
        }

        public static void Nothing(Callee first, int second)
        {
        }
    }

    public class ThrowingConstructor
    {
        public ThrowingConstructor()
        {
            throw new NotSupportedException("no default");
        }
    }
}
