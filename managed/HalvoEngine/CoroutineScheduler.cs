using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Coroutine steps of the common waits, in managed code. The engine keeps one queued call per group of
    // coroutines that would sit next to each other in its delayed-call queue (a batch); this side holds
    // each batch's coroutines in the engine's order and steps them all in one call. A coroutine that
    // yields null, seconds, a fixed step or the end of the frame is parked again without leaving managed
    // code but for the engine's answer of where; what the engine must handle itself (another coroutine,
    // a download, an operation) and every ending cross once.
    internal static partial class BehaviourPassRunner
    {
        // The delayed-call modes of the waits.
        const int kNextFrameMode = 10;
        const int kFixedStepMode = 1;
        const int kEndOfFrameMode = 32;

        // How a step ended, when it did not park the coroutine again.
        const int kStepFinished = 0;
        const int kStepThrew = 1;
        const int kStepStopped = 2;
        const int kStepEngineWait = 3;

        // One running coroutine; the engine's record holds it by a handle.
        sealed class Routine
        {
            public IEnumerator enumerator;
            public IntPtr record;
            public int instanceID;
#pragma warning disable 649 // written by the engine only
            // The behaviour stopped all its coroutines while this one stepped.
            public bool stopped;
#pragma warning restore 649
        }

        struct RoutineRef
        {
            public Routine routine;
        }

        sealed class CoroutineBatch
        {
            // Held in a struct: storing into an array of the class itself checks the element's type each time.
            public RoutineRef[] items = new RoutineRef[16];
            public int count;
            // While the batch runs: the place of the coroutine stepping now; those before it stepped.
            public int cursor = -1;

            public void Reset()
            {
                Array.Clear(items, 0, count);
                count = 0;
            }
        }

        static CoroutineBatch[] s_CoroutineBatches = new CoroutineBatch[0];
        // The batch the last coroutine went to: most go where the one before went.
        static int s_LastBatchId = -1;
        static CoroutineBatch s_LastBatch;

        // Where the coroutine waits now: the batch in the high word, its place in the low one; -1 when the
        // engine keeps it itself or it ended.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long Internal_ParkCoroutine(IntPtr record, float delay, int mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_EndCoroutineStep(IntPtr record, int outcome, object value, int instanceID);

        static CoroutineBatch BatchAt(int batch)
        {
            CoroutineBatch[] batches = s_CoroutineBatches;
            if (batch >= batches.Length)
            {
                Array.Resize(ref s_CoroutineBatches, Math.Max(batch + 1, batches.Length * 2));
                batches = s_CoroutineBatches;
            }
            CoroutineBatch found = batches[batch];
            if (found == null)
            {
                found = new CoroutineBatch();
                batches[batch] = found;
            }
            return found;
        }

        static void Place(CoroutineBatch batch, int index, Routine routine)
        {
            // A batch the engine made anew starts at place 0; what a former use left is dropped.
            if (index == 0)
                batch.Reset();
            if (index >= batch.items.Length)
                Array.Resize(ref batch.items, Math.Max(index + 1, batch.items.Length * 2));
            batch.items[index].routine = routine;
            if (index >= batch.count)
                batch.count = index + 1;
        }

        // The engine parked a coroutine it stepped itself; answers the coroutine's holder (made on its first
        // park).
        static object AdoptCoroutine(int batch, int index, object holder, IEnumerator enumerator, IntPtr record,
                                     int instanceID)
        {
            Routine routine = holder as Routine;
            if (routine == null)
            {
                routine = new Routine();
                routine.enumerator = enumerator;
                routine.record = record;
                routine.instanceID = instanceID;
            }
            Place(BatchAt(batch), index, routine);
            return routine;
        }

        // The coroutine at that place was stopped; 1 when it was still waiting there, 0 when its step runs.
        static int UnparkCoroutine(int batch, int index)
        {
            if (batch >= s_CoroutineBatches.Length || s_CoroutineBatches[batch] == null)
                return 0;
            CoroutineBatch found = s_CoroutineBatches[batch];
            if (index >= found.count || index <= found.cursor || found.items[index].routine == null)
                return 0;
            found.items[index].routine = null;
            return 1;
        }

        static void ResetCoroutineBatch(int batch)
        {
            if (batch < s_CoroutineBatches.Length && s_CoroutineBatches[batch] != null)
                s_CoroutineBatches[batch].Reset();
        }

        static void ClearCoroutines()
        {
            s_CoroutineBatches = new CoroutineBatch[0];
            s_LastBatchId = -1;
            s_LastBatch = null;
        }

        // The batch came due: each coroutine still in it steps once, in order. Nothing joins a batch that
        // runs; a coroutine stopped meanwhile has left its place.
        static void RunCoroutines(int batch)
        {
            CoroutineBatch found = BatchAt(batch);
            RoutineRef[] items = found.items;
            try
            {
                for (int i = 0; i < found.count; ++i)
                {
                    Routine routine = items[i].routine;
                    if (routine == null)
                        continue;
                    found.cursor = i;
                    StepCoroutine(routine);
                }
            }
            finally
            {
                found.cursor = -1;
                found.Reset();
            }
        }

        static void StepCoroutine(Routine routine)
        {
            IEnumerator enumerator = routine.enumerator;
            // One protected region for the enumerator's two calls: what either throws ends the step alike.
            int ended = -1;
            object current = null;
            try
            {
                if (!enumerator.MoveNext())
                    ended = kStepFinished;
                else if (routine.stopped)
                    ended = kStepStopped;
                else
                    current = enumerator.Current;
            }
            catch (Exception exception)
            {
                ended = kStepThrew;
                current = exception;
            }
            if (ended >= 0)
            {
                Internal_EndCoroutineStep(routine.record, ended, current, routine.instanceID);
                return;
            }
            float delay = 0.0f;
            int mode = kNextFrameMode;
            if (current != null)
            {
                WaitForSeconds seconds = current as WaitForSeconds;
                if (seconds != null)
                    delay = seconds.seconds;
                else if (current is WaitForFixedUpdate)
                    mode = kFixedStepMode;
                else if (current is WaitForEndOfFrame)
                    mode = kEndOfFrameMode;
                else if (current is Coroutine || current is WWW || current is AsyncOperation)
                {
                    Internal_EndCoroutineStep(routine.record, kStepEngineWait, current, routine.instanceID);
                    return;
                }
            }
            long place = Internal_ParkCoroutine(routine.record, delay, mode);
            if (place < 0)
                return;
            int id = (int)(place >> 32);
            int index = (int)(place & 0x7fffffff);
            CoroutineBatch batch = s_LastBatch;
            if (id != s_LastBatchId)
            {
                batch = BatchAt(id);
                s_LastBatch = batch;
                s_LastBatchId = id;
            }
            if (index > 0 && index == batch.count && index < batch.items.Length)
            {
                batch.items[index].routine = routine;
                batch.count = index + 1;
                return;
            }
            Place(batch, index, routine);
        }
    }
}
