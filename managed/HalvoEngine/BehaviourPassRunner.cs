using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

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
            // Shared by every behaviour of the class: a delegate bound to each instance would cost each
            // of them its own object per pass.
            public Action<Object> call;
            public Object target;
            public long key;
            // Below the pass number only while the slot can be called straight away (no flags, a target,
            // joined before the pass began); else long.MaxValue.
            public long gate;
            // The pass that was running when the behaviour joined: it is first called by the next one.
            public long joinedPass;
            public int instanceID;
            public int flags;
        }

        // An open delegate over the message, made once per method and shared by every instance of the
        // class: a delegate bound to each instance would cost each of them its own object per pass. It is
        // typed by the method's class and seen here as taking any Object; each slot's target is checked to
        // be of that class when it is filled, so the call never gets another. The message's frame stays in
        // the reports of its exceptions: the runtime never inlines it through the delegate.
        [StructLayout(LayoutKind.Explicit)]
        struct OpenCall
        {
            [FieldOffset(0)] public Delegate typed;
            [FieldOffset(0)] public Action<Object> call;
        }

        sealed class Bucket
        {
            public int order;
            public int count;
            public int dead;
            // The slot being called while the pass runs, and its behaviour's id, for the report of an
            // exception that leaves it (the slot may have been given to another by then).
            public int cursor;
            public int cursorID;
            public Slot[] slots = new Slot[8];
        }

        sealed class Pass
        {
            // Sorted by execution order; replaced, never changed in place, so a running loop keeps its copy.
            public Bucket[] buckets = new Bucket[0];
            public long number;
            public bool running;
        }

        static Pass[] s_Passes = NewPasses();
        // The shared calls by method (the runtime hands out one method object per method).
        static Dictionary<MethodInfo, Action<Object>> s_Calls = new Dictionary<MethodInfo, Action<Object>>();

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

        // Null when there is nothing the loop can call: the engine calls the message instead.
        static Action<Object> MakeCall(Object target, MethodInfo method)
        {
            if ((object)target == null || method == null)
                return null;
            Type declaring = method.DeclaringType;
            if (declaring == null || !declaring.IsInstanceOfType(target))
                return null;
            Action<Object> shared;
            if (!s_Calls.TryGetValue(method, out shared))
            {
                shared = MakeOpenCall(declaring, method);
                s_Calls.Add(method, shared);
            }
            return shared;
        }

        static Action<Object> MakeOpenCall(Type declaring, MethodInfo method)
        {
            if (declaring.IsValueType || declaring.ContainsGenericParameters)
                return null;
            OpenCall open = default(OpenCall);
            try
            {
                open.typed = Delegate.CreateDelegate(typeof(Action<>).MakeGenericType(declaring), null, method, false);
            }
            catch (Exception)
            {
                // A runtime without code for the delegate type (ahead of time only): the engine calls it.
                return null;
            }
            return open.typed != null ? open.call : null;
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
            slot.gate = flags == 0 && (object)target != null ? slot.joinedPass : long.MaxValue;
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
            slots[index].gate = long.MaxValue;
            if (index == bucket.count - 1)
            {
                // The slots of those that left before it at the end go too (most often all leave at once).
                int count = index;
                while (count > 0 && slots[count - 1].flags == kLeft)
                {
                    slots[count - 1] = default(Slot);
                    --count;
                    --bucket.dead;
                }
                bucket.count = count;
            }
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
            s_Calls = new Dictionary<MethodInfo, Action<Object>>();
        }

        // One pass: every behaviour that was in the lists when it began and has not left since, in order.
        static void Run(int pass)
        {
            Pass state = s_Passes[pass];
            long number = ++state.number;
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

        // A message that throws is reported and the pass goes on with the next slot. The calls run in a
        // loop of their own without a handler, so the runtime keeps its locals in registers.
        static void RunBucket(Bucket bucket, int pass, long number)
        {
            int next = 0;
            while (true)
            {
                try
                {
                    RunSlots(bucket, next, pass, number);
                    return;
                }
                catch (Exception exception)
                {
                    Internal_ReportException(exception, bucket.cursorID);
                    next = bucket.cursor + 1;
                }
            }
        }

        static void RunSlots(Bucket bucket, int first, int pass, long number)
        {
            // Joins during the pass add slots at the end (the array may be replaced): they are marked with
            // this pass and skipped. Nothing is moved while the pass runs, so an index keeps its slot.
            for (int i = first; i < bucket.count; ++i)
            {
                Slot[] slots = bucket.slots;
                bucket.cursor = i;
                bucket.cursorID = slots[i].instanceID;
                if (slots[i].gate < number)
                {
                    Object target = slots[i].target;
                    if (target.nativeObject == IntPtr.Zero)
                        continue;
                    slots[i].call(target);
                    continue;
                }
                // The slot of one that left.
                if ((object)slots[i].target == null)
                    continue;
                RunSlotSlowly(bucket, i, pass, number);
            }
        }

        // A slot that needs the engine: Start first, or a message the engine calls, or nothing to call.
        static void RunSlotSlowly(Bucket bucket, int i, int pass, long number)
        {
            Object target = bucket.slots[i].target;
            if ((object)target == null || bucket.slots[i].joinedPass == number)
                return;
            int flags = bucket.slots[i].flags;
            if ((flags & kNeedsStart) != 0)
            {
                flags &= ~kNeedsStart;
                bucket.slots[i].flags = flags;
                if (flags == 0)
                    bucket.slots[i].gate = bucket.slots[i].joinedPass;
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
            // An exception leaves to the bucket's loop, which reports it against this slot.
            bucket.slots[i].call(target);
        }
    }
}
