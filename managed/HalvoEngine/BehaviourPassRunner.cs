using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // The per-frame script passes (Update, LateUpdate, FixedUpdate) as one managed loop each, entered
    // once per pass by the engine. The engine's update lists stay the truth: it tells this copy of every
    // behaviour that joins or leaves a list, by a key that grows with every join, so each execution order
    // keeps its behaviours sorted by key, which is the order they joined and are called in.
    // The coroutine steps live in CoroutineScheduler.cs, so their frames are cut from reports as the
    // passes' are.
    internal static partial class BehaviourPassRunner
    {
        // The behaviour has not started yet: the engine runs its Start before the first call.
        const int kNeedsStart = 1;
        // The method is called by the engine (it takes arguments or returns a value).
        const int kEngineCall = 2;
        // The behaviour left; the slot keeps its key so the keys stay sorted until the slot is dropped.
        const int kLeft = 4;

        const int kPassCount = 3;

        struct Slot
        {
            // Bound to the behaviour: the runtime never inlines the message into it, so its frame stays in
            // the reports of its exceptions.
            public Action call;
            public Object target;
            public long key;
            public int instanceID;
            public int flags;
            // The pass that was running when the behaviour joined: it is first called by the next one.
            public int joinedPass;
        }

        sealed class Bucket
        {
            public int order;
            public int count;
            public int dead;
            public Slot[] slots = new Slot[8];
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

        static int Locate(Bucket bucket, long key)
        {
            if (bucket == null)
                return -1;
            Slot[] slots = bucket.slots;
            int low = 0;
            int high = bucket.count;
            while (low < high)
            {
                int middle = (low + high) >> 1;
                if (slots[middle].key < key)
                    low = middle + 1;
                else
                    high = middle;
            }
            return low < bucket.count && slots[low].key == key && (slots[low].flags & kLeft) == 0 ? low : -1;
        }

        // Drops the slots of behaviours that left, keeping the order. Never while the pass runs.
        static void Compact(Bucket bucket)
        {
            Slot[] slots = bucket.slots;
            int kept = 0;
            for (int i = 0; i < bucket.count; ++i)
            {
                if ((slots[i].flags & kLeft) != 0)
                    continue;
                if (kept != i)
                    slots[kept] = slots[i];
                ++kept;
            }
            for (int i = kept; i < bucket.count; ++i)
                slots[i] = default(Slot);
            bucket.count = kept;
            bucket.dead = 0;
        }

        static void Fill(ref Slot slot, Object target, MethodInfo method, int instanceID, int flags)
        {
            slot.target = target;
            slot.call = (flags & kEngineCall) != 0 ? null : MakeCall(target, method);
            if (slot.call == null && target != null)
                flags |= kEngineCall;
            slot.instanceID = instanceID;
            slot.flags = flags;
        }

        // A behaviour joined the list of order. Its key is larger than any before.
        static void Join(int pass, long key, int order, Object target, MethodInfo method, int instanceID, int flags)
        {
            Pass state = s_Passes[pass];
            Bucket bucket = FindBucket(state, order, true);
            if (bucket.count == bucket.slots.Length)
            {
                if (!state.running && bucket.dead > 0)
                    Compact(bucket);
                if (bucket.count == bucket.slots.Length)
                    Array.Resize(ref bucket.slots, bucket.slots.Length * 2);
            }
            int index = bucket.count;
            bucket.slots[index].key = key;
            bucket.slots[index].joinedPass = state.number;
            Fill(ref bucket.slots[index], target, method, instanceID, flags);
            bucket.count = index + 1;
        }

        // The behaviour left the list of order.
        static void Leave(int pass, long key, int order)
        {
            Bucket bucket = FindBucket(s_Passes[pass], order, false);
            int index = Locate(bucket, key);
            if (index < 0)
                return;
            Slot[] slots = bucket.slots;
            slots[index].call = null;
            slots[index].target = null;
            slots[index].flags = kLeft;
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
            if (index >= 0)
                Fill(ref bucket.slots[index], target, method, instanceID, flags);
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
            // Joins during the pass add slots at the end (the array may be replaced): they are marked with
            // this pass and skipped. Nothing is moved while the pass runs, so an index keeps its slot.
            for (int i = 0; i < bucket.count; ++i)
            {
                // One copy of the slot: a single bounds check, then registers.
                Slot slot = bucket.slots[i];
                if (slot.flags == 0 && (object)slot.target != null && slot.joinedPass != number)
                {
                    if (slot.target.nativeObject == IntPtr.Zero)
                        continue;
                    try
                    {
                        slot.call();
                    }
                    catch (Exception exception)
                    {
                        Internal_ReportException(exception, slot.instanceID);
                    }
                    continue;
                }
                RunSlotSlowly(bucket, i, pass, number);
            }
        }

        // A slot that needs the engine: Start first, or a message the engine calls, or nothing to call.
        static void RunSlotSlowly(Bucket bucket, int i, int pass, int number)
        {
            Object target = bucket.slots[i].target;
            if ((object)target == null || bucket.slots[i].joinedPass == number)
                return;
            int flags = bucket.slots[i].flags;
            if ((flags & kNeedsStart) != 0)
            {
                bucket.slots[i].flags = flags & ~kNeedsStart;
                if (!Internal_StartBehaviour(target, pass))
                    return;
                // Start may have made it leave, or given it another instance.
                if (!ReferenceEquals(bucket.slots[i].target, target))
                    return;
                flags = bucket.slots[i].flags;
            }
            if (target.nativeObject == IntPtr.Zero)
                return;
            if ((flags & kEngineCall) != 0)
            {
                Internal_CallFromEngine(target, pass);
                return;
            }
            try
            {
                bucket.slots[i].call();
            }
            catch (Exception exception)
            {
                Internal_ReportException(exception, bucket.slots[i].instanceID);
            }
        }
    }
}
