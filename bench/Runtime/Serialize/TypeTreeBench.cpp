// Type-tree building without the scripting runtime: the tree of a native object of 50 mixed fields (the
// shapes a script's int, float, bool, string, Vector3, Color, byte, Rect, double and Quaternion fields
// take) built by TypeTreeTransfer and copied whole, against memcpy of the bytes the object writes
// (goal: within 20x).
//
//   bench_type_tree [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "bench/CopyBaseline.h"
#include "bench/RatioReporter.h"
#include "core-math/Color.h"
#include "core-math/Quaternion.h"
#include "core-math/Rect.h"
#include "core-math/Vector3.h"

namespace
{
// The system's memcpy, called through a pointer the compiler cannot see through.
void* (*volatile gMemcpy)(void*, const void*, size_t) = &memcpy;

// One group holds one field of each of the ten kinds, so five groups give the 50 fields. The bool
// shape is stored as a uint8_t, the same type as the byte field.
struct FieldGroup
{
    int32_t count = 3;
    float scale = 1.5f;
    uint8_t enabled = 1;
    std::string label = "name";
    Vector3f position = Vector3f(4, 1, 2);
    ColorRGBAf tint = ColorRGBAf(0.5f, 0.25f, 1, 1);
    uint8_t small = 7;
    Rectf area = Rectf(1, 2, 3, 4);
    double precise = 8.25;
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);

    // The names come from the caller because the five groups share this code but need different
    // field names. names must point at ten or more entries, used in the order of the calls. The
    // tree and the written bytes both come from this function, so a change in the order here
    // changes both.
    template <class TransferFunction> void Transfer(TransferFunction& transfer, const char* const* names)
    {
        transfer.Transfer(count, names[0], 0x0800);
        transfer.Transfer(scale, names[1], 0x0800);
        transfer.Transfer(enabled, names[2], 0x0900);
        // A one-byte value or a string of arbitrary length can leave the position at an uneven
        // offset, so each of them is followed by Align before the next field. The 4-byte and
        // 8-byte fields and the structs made of floats go without it.
        transfer.Align();
        transfer.Transfer(label, names[3], 0x0800);
        transfer.Align();
        transfer.Transfer(position, names[4], 0x00200800);
        transfer.Transfer(tint, names[5], 0x0800);
        transfer.Transfer(small, names[6], 0x0800);
        transfer.Align();
        transfer.Transfer(area, names[7], 0x0800);
        transfer.Transfer(precise, names[8], 0x0800);
        transfer.Transfer(rotation, names[9], 0x0800);
    }
};

struct MixedFields
{
    static const char* GetTypeString() { return "MixedFields"; }
    FieldGroup groups[5];

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[50] = {
            "f0",  "f1",  "f2",  "f3",  "f4",  "f5",  "f6",  "f7",  "f8",  "f9",  "f10", "f11", "f12",
            "f13", "f14", "f15", "f16", "f17", "f18", "f19", "f20", "f21", "f22", "f23", "f24", "f25",
            "f26", "f27", "f28", "f29", "f30", "f31", "f32", "f33", "f34", "f35", "f36", "f37", "f38",
            "f39", "f40", "f41", "f42", "f43", "f44", "f45", "f46", "f47", "f48", "f49"};
        // Each group takes its own run of ten names: group 2 starts at kNames + 20 and uses f20 to
        // f29. Changing the number of groups or of fields in a group means resizing kNames to
        // match.
        for (int i = 0; i < 5; ++i)
            groups[i].Transfer(transfer, kNames + i * 10);
    }
};

// The tree builds and the memcpy baseline both work from this one object, so the ratio compares
// the same fields.
MixedFields gObject;

// Adds to the tree the caller passes in, with gObject as the root under the name "Base". Both
// callers hand over a newly constructed tree.
void Build(TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0, &gObject, static_cast<int>(sizeof(gObject)));
    transfer.Transfer(gObject, "Base");
}

void BM_TypeTreeBuild(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The tree lives inside the loop, so its construction and destruction are timed along with
        // the build.
        TypeTree tree;
        Build(tree);
        benchmark::DoNotOptimize(tree.m_Children.size());
    }
}
BENCHMARK(BM_TypeTreeBuild);

// What a tree kept per class and copied out would cost instead of building.
void BM_TypeTreeCopy(benchmark::State& state)
{
    // Built once before the timed loop, so an iteration costs one copy and the destruction of that
    // copy.
    TypeTree built;
    Build(built);
    for (auto _ : state)
    {
        TypeTree copy(built);
        benchmark::DoNotOptimize(copy.m_Children.size());
    }
}
BENCHMARK(BM_TypeTreeCopy);

// Writes the object once, untimed, to get the bytes the baseline copies. Complete comes before
// data is read, because the baseline's pointer and size are taken from the finished buffer.
void BM_Memcpy(benchmark::State& state)
{
    dynamic_array<uint8_t> data;
    MemoryCacheWriter writer(data);
    BinaryWriteTransfer transfer;
    transfer.GetCache().Begin(writer);
    gObject.Transfer(transfer);
    transfer.GetCache().Complete();
    CopyBaseline baseline(data.data(), data.size());
    for (auto _ : state)
    {
        // The volatile pointer is loaded anew on every iteration, which keeps the compiler from
        // replacing the call with an inline copy or dropping it.
        gMemcpy(baseline.Destination(), baseline.Source(), baseline.Size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Memcpy);
} // namespace

int main(int argc, char** argv)
{
    // This thread's set-up comes before the benchmarks, which build trees and arrays, and the
    // matching cleanup is the last call before returning.
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    // The reporter has results only after the run, and finds them by these strings, which must
    // match the registered function names. The second ratio is against the build, so a value below
    // 1 means that copying a kept tree is cheaper than building one.
    reporter.PrintRatio("Type tree of 50 mixed fields built", "BM_TypeTreeBuild", "BM_Memcpy", 20.0);
    reporter.PrintRatio("Type tree of 50 mixed fields copied", "BM_TypeTreeCopy", "BM_TypeTreeBuild");
    benchmark::Shutdown();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
