// Sending a message to 1,024 receivers of 16 classes, half of which handle it: the engine's bit test and
// call against a plain loop over a precomputed (handles, function) table; the ratios are printed last.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "bench/RatioReporter.h"

namespace
{
// Compares three ways of delivering one message to the same receivers: a callback test followed by
// a call, the handler's HandleMessage, and a loop over function pointers worked out beforehand.
// Setup registers the classes and callbacks, builds the handler's tables and then creates the
// receivers, which the benchmarks reach through gEntries or gReceivers. Both lists hold the same
// pointers in the same order, so all three visit the objects alike. main deletes the receivers
// through gReceivers.
enum
{
    kFirstClassID = 200,
    kClassCount = 16,
    kReceiverCount = 1024,
};

// One C++ type stands in for all 16 classes: GetClassID returns a field, which Setup overwrites
// for each receiver.
class BenchReceiver : public Object
{
public:
    explicit BenchReceiver(MemoryLabel label) : Object(label), classID(kFirstClassID) {}
    int GetClassID() const override { return classID; }
    int classID;
    int received = 0;
};

// Keeps the class id beside the pointer, so the callback test needs neither the object's memory
// nor a virtual call.
struct Entry
{
    int classID;
    BenchReceiver* receiver;
};

std::vector<Entry> gEntries;
std::vector<BenchReceiver*> gReceivers;

// The cast holds because this callback is registered only for the bench classes. The benchmarks
// send 1, so received counts deliveries.
void OnMessage(Object* receiver, int, MessageData& data)
{
    static_cast<BenchReceiver*>(receiver)->received += data.GetInt();
}

void RegisterBenchClasses()
{
    static const char* const kNames[kClassCount] = {
        "BenchReceiver0",  "BenchReceiver1",  "BenchReceiver2",  "BenchReceiver3",
        "BenchReceiver4",  "BenchReceiver5",  "BenchReceiver6",  "BenchReceiver7",
        "BenchReceiver8",  "BenchReceiver9",  "BenchReceiver10", "BenchReceiver11",
        "BenchReceiver12", "BenchReceiver13", "BenchReceiver14", "BenchReceiver15"};
    // Receivers are made directly, so the classes need no factory.
    for (int i = 0; i < kClassCount; ++i)
        Object::RegisterClass(kFirstClassID + i, CLASS_Object, kNames[i], sizeof(BenchReceiver),
                              &ProduceAbstractObject, false);
}

// Callbacks are registered after BuildMessageTable and before BuildMessageHandlers, which has to
// see them to include them.
void Setup()
{
    Object::RegisterClassCallbacks(CLASS_Object, &RegisterClass_Object, nullptr, nullptr, nullptr);
    // One registration under the first id is enough, as RegisterBenchClasses registers all 16
    // classes, ids 200 to 215.
    Object::RegisterClassCallbacks(kFirstClassID, &RegisterBenchClasses, nullptr, nullptr, nullptr);
    Object::InitializeAllClasses();
    GetMessageHandler().BuildMessageTable();
    // Only even offsets get a callback: 200, 202 and so on up to 214, which is 8 of the 16
    // classes.
    for (int i = 0; i < kClassCount; i += 2)
        RegisterMessageCallback(kFirstClassID + i, kTransformChanged, &OnMessage, ParameterTypeInt);
    BuildMessageHandlers();
    for (int i = 0; i < kReceiverCount; ++i)
    {
        BenchReceiver* receiver = HALVO_NEW(BenchReceiver, kMemBaseObject)(kMemBaseObject);
        // 7 and 16 share no factor, so each run of 16 receivers covers every class once, in the
        // order 200, 207, 214, 205 and so on. That makes 64 receivers per class, 512 of them
        // handling the message. Odd and even offsets alternate.
        receiver->classID = kFirstClassID + (i * 7) % kClassCount;
        gReceivers.push_back(receiver);
        gEntries.push_back(Entry{receiver->classID, receiver});
    }
}

void BM_SendThroughBitTest(benchmark::State& state)
{
    MessageHandler& handler = GetMessageHandler();
    const int index = kTransformChanged.messageIndex;
    MessageData data;
    data.SetInt(1);
    for (auto _ : state)
    {
        // As a game object walks its component list: the stored class id, then the call.
        for (const Entry& entry : gEntries)
        {
            // Half the classes have no callback for this message, so the test has to come before
            // the call.
            if (handler.HasMessageCallback(entry.classID, index))
                handler.CallHandler(entry.classID, entry.receiver, index, data);
        }
        // Makes the compiler treat the received counters as observed, so the writes can't be
        // dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SendThroughBitTest);

// Passes only the receiver, so the class id has to come from the object instead of a stored entry.
void BM_HandleMessage(benchmark::State& state)
{
    MessageHandler& handler = GetMessageHandler();
    MessageData data;
    data.SetInt(1);
    for (auto _ : state)
    {
        for (BenchReceiver* receiver : gReceivers)
            handler.HandleMessage(receiver, kTransformChanged, data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HandleMessage);

void BM_PlainTableLoop(benchmark::State& state)
{
    struct Direct
    {
        MessageCallback callback; // null = not handled
        BenchReceiver* receiver;
    };
    std::vector<Direct> table;
    // Repeats the even-offset rule from Setup and must change with it: 202 gets OnMessage, 203
    // gets null.
    for (const Entry& entry : gEntries)
        table.push_back(
            Direct{(entry.classID - kFirstClassID) % 2 == 0 ? &OnMessage : nullptr, entry.receiver});
    const int index = kTransformChanged.messageIndex;
    MessageData data;
    data.SetInt(1);
    for (auto _ : state)
    {
        for (const Direct& direct : table)
        {
            if (direct.callback != nullptr)
                direct.callback(direct.receiver, index, data);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainTableLoop);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    Setup();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Send through the bit test", "BM_SendThroughBitTest", "BM_PlainTableLoop");
    reporter.PrintRatio("HandleMessage per receiver", "BM_HandleMessage", "BM_PlainTableLoop");
    benchmark::Shutdown();
    // Receivers are deleted under the memory label they were allocated with, and before the class
    // data is cleaned up.
    for (BenchReceiver* receiver : gReceivers)
        HALVO_DELETE(receiver, kMemBaseObject);
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
