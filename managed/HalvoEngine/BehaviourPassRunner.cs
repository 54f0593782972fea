using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // The per-frame script passes (Update, LateUpdate, FixedUpdate) as one managed loop each, entered
    // once per pass by the engine. The engine's update lists stay the truth: it tells this copy of every
    // behaviour that joins or leaves a list, by a key that grows with every join, so each execution order
    // keeps its behaviours sorted by key, which is the order they joined and are called in.
    internal static class BehaviourPassRunner
    {
        // The behaviour has not started yet: the engine runs its Start before the first call.
        const int kNeedsStart = 1;
        // The method is called by the engine (it takes arguments or returns a value).
        const int kEngineCall = 2;
        // The behaviour left; the slot keeps its key so the keys stay sorted until the slot is dropped.
        const int kLeft = 4;

        const int kPassCount = 3;

        sealed class Bucket
        {
            public int order;
            public int count;
            public int dead;
            public long[] keys = new long[8];
            public Action[] calls = new Action[8];
            public Object[] targets = new Object[8];
            public int[] instanceIDs = new int[8];
            public int[] flags = new int[8];
            // The pass that was running when the behaviour joined: it is first called by the next one.
            public int[] joinedPass = new int[8];
        }

        sealed class Pass
        {
            // Sorted by execution order; replaced, never changed in place, so a running loop keeps its copy.
            public Bucket[] buckets = new Bucket[0];
            public int number;
            public bool running;
        }

        static Pass[] s_Passes = NewPasses();

        static Pass[] NewPasses()
        {
            Pass[] passes = new Pass[kPassCount];
            for (int i = 0; i < kPassCount; ++i)
                passes[i] = new Pass();
            return passes;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Internal_StartBehaviour(Object behaviour, int pass);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CallFromEngine(Object behaviour, int pass);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ReportException(Exception exception, int instanceID);

        static Action MakeCall(Object target, MethodInfo method)
        {
            if (target == null || method == null)
                return null;
            return (Action)Delegate.CreateDelegate(typeof(Action), target, method, false);
        }

        static Bucket FindBucket(Pass pass, int order, bool create)
        {
            Bucket[] buckets = pass.buckets;
            int low = 0;
            int high = buckets.Length;
            while (low < high)
            {
                int middle = (low + high) >> 1;
                if (buckets[middle].order < order)
                    low = middle + 1;
                else
                    high = middle;
            }
            if (low < buckets.Length && buckets[low].order == order)
                return buckets[low];
            if (!create)
                return null;
            Bucket made = new Bucket();
            made.order = order;
            Bucket[] grown = new Bucket[buckets.Length + 1];
            Array.Copy(buckets, 0, grown, 0, low);
            grown[low] = made;
            Array.Copy(buckets, low, grown, low + 1, buckets.Length - low);
            pass.buckets = grown;
            return made;
        }

        static void Grow(Bucket bucket)
        {
            int size = bucket.keys.Length * 2;
            Array.Resize(ref bucket.keys, size);
            Array.Resize(ref bucket.calls, size);
            Array.Resize(ref bucket.targets, size);
            Array.Resize(ref bucket.instanceIDs, size);
            Array.Resize(ref bucket.flags, size);
            Array.Resize(ref bucket.joinedPass, size);
        }

        // Drops the slots of behaviours that left, keeping the order. Never while the pass runs.
        static void Compact(Bucket bucket)
        {
            int kept = 0;
            for (int i = 0; i < bucket.count; ++i)
            {
                if ((bucket.flags[i] & kLeft) != 0)
                    continue;
                if (kept != i)
                {
                    bucket.keys[kept] = bucket.keys[i];
                    bucket.calls[kept] = bucket.calls[i];
                    bucket.targets[kept] = bucket.targets[i];
                    bucket.instanceIDs[kept] = bucket.instanceIDs[i];
                    bucket.flags[kept] = bucket.flags[i];
                    bucket.joinedPass[kept] = bucket.joinedPass[i];
                }
                ++kept;
            }
            for (int i = kept; i < bucket.count; ++i)
            {
                bucket.calls[i] = null;
                bucket.targets[i] = null;
            }
            bucket.count = kept;
            bucket.dead = 0;
        }

        // A behaviour joined the list of order. Its key is larger than any before.
        static void Join(int pass, long key, int order, Object target, MethodInfo method, int instanceID, int flags)
        {
            Pass state = s_Passes[pass];
            Bucket bucket = FindBucket(state, order, true);
            if (bucket.count == bucket.keys.Length)
            {
                if (!state.running && bucket.dead > 0)
                    Compact(bucket);
                if (bucket.count == bucket.keys.Length)
                    Grow(bucket);
            }
            int index = bucket.count;
            bucket.keys[index] = key;
            bucket.targets[index] = target;
            bucket.calls[index] = (flags & kEngineCall) != 0 ? null : MakeCall(target, method);
            if (bucket.calls[index] == null && target != null)
                flags |= kEngineCall;
            bucket.instanceIDs[index] = instanceID;
            bucket.flags[index] = flags;
            bucket.joinedPass[index] = state.number;
            bucket.count = index + 1;
        }

        static int Locate(Bucket bucket, long key)
        {
            if (bucket == null)
                return -1;
            int index = Array.BinarySearch(bucket.keys, 0, bucket.count, key);
            return index >= 0 && (bucket.flags[index] & kLeft) == 0 ? index : -1;
        }

        // The behaviour left the list of order.
        static void Leave(int pass, long key, int order)
        {
            Bucket bucket = FindBucket(s_Passes[pass], order, false);
            int index = Locate(bucket, key);
            if (index < 0)
                return;
            bucket.calls[index] = null;
            bucket.targets[index] = null;
            bucket.flags[index] = kLeft;
            if (index == bucket.count - 1)
                bucket.count = index;
            else
                ++bucket.dead;
        }

        // The behaviour kept its place but its instance changed (null: it has none).
        static void Retarget(int pass, long key, int order, Object target, MethodInfo method, int instanceID, int flags)
        {
            Bucket bucket = FindBucket(s_Passes[pass], order, false);
            int index = Locate(bucket, key);
            if (index < 0)
                return;
            bucket.targets[index] = target;
            bucket.calls[index] = (flags & kEngineCall) != 0 ? null : MakeCall(target, method);
            if (bucket.calls[index] == null && target != null)
                flags |= kEngineCall;
            bucket.instanceIDs[index] = instanceID;
            bucket.flags[index] = flags;
        }

        static void Clear()
        {
            s_Passes = NewPasses();
        }

        // One pass: every behaviour that was in the lists when it began and has not left since, in order.
        static void Run(int pass)
        {
            Pass state = s_Passes[pass];
            int number = ++state.number;
            Bucket[] buckets = state.buckets;
            for (int b = 0; b < buckets.Length; ++b)
            {
                Bucket bucket = buckets[b];
                if (bucket.dead > 16 && bucket.dead * 2 > bucket.count)
                    Compact(bucket);
            }
            state.running = true;
            try
            {
                for (int b = 0; b < buckets.Length; ++b)
                    RunBucket(buckets[b], pass, number);
            }
            finally
            {
                state.running = false;
            }
        }

        static void RunBucket(Bucket bucket, int pass, int number)
        {
            // Joins during the pass add slots at the end; they are marked with this pass and skipped.
            for (int i = 0; i < bucket.count; ++i)
            {
                Object target = bucket.targets[i];
                if ((object)target == null || bucket.joinedPass[i] == number)
                    continue;
                int flags = bucket.flags[i];
                if ((flags & kNeedsStart) != 0)
                {
                    bucket.flags[i] = flags & ~kNeedsStart;
                    if (!Internal_StartBehaviour(target, pass))
                        continue;
                    // Start may have made it leave, or given it another instance.
                    if (!ReferenceEquals(bucket.targets[i], target))
                        continue;
                    flags = bucket.flags[i];
                }
                if (target.nativeObject == IntPtr.Zero)
                    continue;
                if ((flags & kEngineCall) != 0)
                {
                    Internal_CallFromEngine(target, pass);
                    continue;
                }
                try
                {
                    bucket.calls[i]();
                }
                catch (Exception exception)
                {
                    Internal_ReportException(exception, bucket.instanceIDs[i]);
                }
            }
        }
    }
}
