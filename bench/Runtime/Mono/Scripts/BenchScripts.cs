using System.Collections;
using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoBench
{
    public class CountingUpdate : MonoBehaviour
    {
        public int count;

        // Not inlined into the managed baseline either: the dispatch can never inline it.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public void Update()
        {
            ++count;
        }
    }

    // An Update long enough that the runtime does not inline it into its caller (and marked so).
    public class SteppingUpdate : MonoBehaviour
    {
        public int count;
        public int phase;

        [MethodImpl(MethodImplOptions.NoInlining)]
        public void Update()
        {
            count = count + 1;
            if (count > 1000)
            {
                count = 0;
                phase = phase + 1;
            }
        }
    }

    public class NoUpdate : MonoBehaviour
    {
        public int count;
    }

    public static class Loops
    {
        // The managed baseline: the same Update methods called directly.
        public static void CallUpdates(CountingUpdate[] behaviours)
        {
            for (int i = 0; i < behaviours.Length; ++i)
                behaviours[i].Update();
        }

        public static void CallSteppingUpdates(SteppingUpdate[] behaviours)
        {
            for (int i = 0; i < behaviours.Length; ++i)
                behaviours[i].Update();
        }

        public static IEnumerator YieldNullForever()
        {
            while (true)
                yield return null;
        }

        // The managed-only scheduler: each enumerator stepped once and its yielded value read.
        public static int StepAll(IEnumerator[] routines)
        {
            int pending = 0;
            for (int i = 0; i < routines.Length; ++i)
            {
                if (routines[i].MoveNext() && routines[i].Current == null)
                    ++pending;
            }
            return pending;
        }
    }
}
