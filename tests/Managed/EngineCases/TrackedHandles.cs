using System;
using System.Runtime.CompilerServices;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Engine
{
    // Handles to engine records through the engine's table: one handle per live record, equality by
    // pointer, and a destroyed record's handle reading as null.
    public static class TrackedHandles
    {
        const long kRecord = 0x10000;
        const long kOtherRecord = 0x20000;

        [Case]
        static void AZeroPointerEqualsNull()
        {
            var zero = new TrackedHandle();
            var other = new TrackedHandle();
            TrackedHandle none = null;
            Check.That(zero == null, "zero == null");
            Check.That(null == zero, "null == zero");
            Check.That(!(zero != null), "zero != null is false");
            Check.That(zero == other, "two zero handles are ==");
            Check.That(zero.Equals(other), "two zero handles are Equal");
            Check.That(zero.Equals(null), "zero Equals null");
            Check.That(zero.Equals("not a handle"), "a non-handle argument counts as null");
            Check.That(!zero, "zero converts to false");
            Check.That(!none, "a null reference converts to false");
            Check.That(none == zero, "a null reference == a zero handle");
        }

        [Case]
        static void OneRecordHasOneHandle()
        {
            TrackedHandle first = Host.TrackedHandleFor(kRecord, typeof(TrackedHandle));
            TrackedHandle again = Host.TrackedHandleFor(kRecord, typeof(TrackedHandle));
            if (!Check.NotNull(first, "the handle"))
                return;
            Check.That(ReferenceEquals(first, again), "the record asked for twice gives the same handle");
            Check.That(first == again && !(first != again) && first.Equals(again), "two references are equal");
            Check.Equal(first.GetHashCode(), again.GetHashCode(), "their hashes");
            Check.That(first, "a live handle converts to true");
            Check.That(first != null && !first.Equals(null), "a live handle is not null");

            TrackedHandle other = Host.TrackedHandleFor(kOtherRecord, typeof(TrackedHandle));
            Check.That(first != other && !first.Equals(other), "handles of two records differ");
            Host.DestroyTrackedRecord(kRecord);
            Host.DestroyTrackedRecord(kOtherRecord);
        }

        [Case]
        static void RecordsFourGigabytesApartHashApart()
        {
            long high = kRecord + (1L << 32);
            TrackedHandle low = Host.TrackedHandleFor(kRecord, typeof(TrackedHandle));
            TrackedHandle far = Host.TrackedHandleFor(high, typeof(TrackedHandle));
            Check.That(low != far, "records 2^32 apart are different handles");
            Check.NotEqual(low.GetHashCode(), far.GetHashCode(), "the hash of records 2^32 apart");
            Host.DestroyTrackedRecord(kRecord);
            Host.DestroyTrackedRecord(high);
        }

        [Case]
        static void ADestroyedRecordsHandleReadsAsNull()
        {
            int entries = Host.TrackedHandleEntries();
            TrackedHandle handle = Host.TrackedHandleFor(kRecord, typeof(TrackedHandle));
            Check.Equal(entries + 1, Host.TrackedHandleEntries(), "entries while the record lives");
            Host.DestroyTrackedRecord(kRecord);
            Check.That(handle == null, "the old handle == null");
            Check.That(!handle, "the old handle converts to false");
            Check.That(handle.Equals(new TrackedHandle()), "the old handle equals a zero handle");
            Check.Equal(entries, Host.TrackedHandleEntries(), "entries after the record went");
            // A new record at the same address is another record.
            TrackedHandle next = Host.TrackedHandleFor(kRecord, typeof(TrackedHandle));
            Check.That(!ReferenceEquals(handle, next), "a record made at the old address gets a new handle");
            Host.DestroyTrackedRecord(kRecord);
        }

        [Case]
        static void ACollectedHandleIsMadeAnew()
        {
            Check.Equal(7, MarkHandleOf(kRecord), "the mark of the live handle handed out again");
            DropReferences();
            Host.CollectGarbage();
            var handle = (MarkedHandle)Host.TrackedHandleFor(kRecord, typeof(MarkedHandle));
            Check.Equal(0, handle.mark, "the mark of the handle asked for after collection");
            Check.That(ReferenceEquals(handle, Host.TrackedHandleFor(kRecord, typeof(MarkedHandle))),
                       "the new handle is then the record's");
            Host.DestroyTrackedRecord(kRecord);
            Check.That(handle == null, "the new handle reads as null after the record went");
        }

        [Case]
        static void AClassThatIsNoHandleGivesNull()
        {
            Host.StartCapture();
            Check.Null(Host.TrackedHandleFor(kRecord, typeof(string)), "a handle of class String");
            Check.That(Host.TakeLog().Contains("is no TrackedHandle"), "the refusal is logged");
            Host.StopCapture();
            Check.Null(Host.TrackedHandleFor(0, typeof(TrackedHandle)), "a handle for no record");
        }

        // Out of line, so no stack slot of the case keeps the handle alive for the collector.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static int MarkHandleOf(long record)
        {
            ((MarkedHandle)Host.TrackedHandleFor(record, typeof(MarkedHandle))).mark = 7;
            return ((MarkedHandle)Host.TrackedHandleFor(record, typeof(MarkedHandle))).mark;
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static int DropReferences()
        {
            // Overwrites the stack area the calls above used.
            int sum = 0;
            for (int i = 0; i < 64; ++i)
                sum += new object().GetHashCode() & 1;
            return sum;
        }
    }
}
