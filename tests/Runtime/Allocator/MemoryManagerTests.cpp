/*
 * Checks how the process-wide MemoryManager turns a memory label into a heap, and how a pointer
 * leads back to the heap that owns it when it is freed or resized, whatever label comes with it
 * then. The heaps are shared with the rest of the process, so byte counts on them are compared
 * with values read from the same heap, not with fixed totals. Temporary labels depend on the
 * calling thread: the main thread is expected to have its temporary stack already, while a worker
 * starts without one. Global new and delete, the overview text and the new observer are covered
 * towards the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/HalvoDefaultAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "tests/LogCapture.h"

namespace
{
typedef HalvoDefaultAllocator<LowLevelAllocator> DefaultAllocator;

// A label without a heap gives "none" instead of a null dereference. The result is a std::string,
// so comparing it with a literal compares text and not addresses. For temporary labels the answer
// depends on the thread that calls.
std::string AllocatorName(MemoryLabel label)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(label);
    return allocator != nullptr ? allocator->GetName() : "none";
}

// Searches the registered heaps in index order and answers null when no name matches. The callers
// use the result unchecked, so a renamed heap has to be renamed in them too.
BaseAllocator* Named(const char* name)
{
    MemoryManager& manager = GetMemoryManager();
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        if (std::string(manager.GetAllocatorAt(i)->GetName()) == name)
            return manager.GetAllocatorAt(i);
    return nullptr;
}

// Looks the owner up by address alone, without a label. That is how the tests tell where a block
// really came from, and that a freed or foreign block belongs to no heap.
std::string OwnerName(const void* ptr)
{
    BaseAllocator* allocator = GetMemoryManager().FindAllocatorContaining(ptr);
    return allocator != nullptr ? allocator->GetName() : "none";
}
} // namespace

// The order matters beyond the names: the temporary stack sits at index 0, and the overview test
// relies on that when it starts its loop at 1.
TEST(MemoryManagerTest, SixAllocatorsWithConsecutiveIds)
{
    MemoryManager& manager = GetMemoryManager();
    const char* const names[] = {"ALLOC_TEMP_THREAD", "ALLOC_DEFAULT", "IOS new_delete",
                                 "ALLOC_GAMEOBJECT",  "ALLOC_GFX",     "ALLOC_PROFILER"};
    ASSERT_EQ(6, manager.GetAllocatorCount());
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_STREQ(names[i], manager.GetAllocatorAt(i)->GetName());
        EXPECT_EQ(manager.GetAllocatorAt(0)->GetAllocatorIdentifier() + i,
                  manager.GetAllocatorAt(i)->GetAllocatorIdentifier());
    }
    // With the first at 16 and steps of one, the six identifiers run from 16 to 21.
    EXPECT_EQ(16, manager.GetAllocatorAt(0)->GetAllocatorIdentifier());
    // One index past the end answers null.
    EXPECT_EQ(nullptr, manager.GetAllocatorAt(6));
}

// Pins single labels to heaps, including values without a heap. The bare numbers 76 and 77 are
// neighbours on different heaps: 76 still goes to ALLOC_DEFAULT, 77 already to the temporary
// stack. Negative and unregistered labels must give no heap.
TEST(MemoryManagerTest, RoutingTable)
{
    struct Route
    {
        MemoryLabel label;
        const char* allocator;
    };
    // The main thread of the tests has its temporary stack.
    const Route routes[] = {
        {kMemDefault, "ALLOC_DEFAULT"},
        {kMemNewDelete, "IOS new_delete"},
        {kMemDynamicGeometry, "ALLOC_GFX"},
        {kMemVertexData, "ALLOC_GFX"},
        {kMemImmediateGeometry, "ALLOC_GFX"},
        {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},
        {kMemTexture, "ALLOC_GFX"},
        {kMemParticles, "ALLOC_DEFAULT"},
        {kMemTextureCache, "ALLOC_DEFAULT"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfilerString, "ALLOC_PROFILER"},
        {kMemTempOverflow, "ALLOC_DEFAULT"},
        {76, "ALLOC_DEFAULT"},
        {77, "ALLOC_TEMP_THREAD"},
        {kMemDefaultTemp, "ALLOC_TEMP_THREAD"},
        {kMemNewDeleteTemp, "ALLOC_TEMP_THREAD"},
        {154, "ALLOC_TEMP_THREAD"},
        {kMemLabelNoAllocator, "none"},
        {200, "none"},
        {-1, "none"},
    };
    for (const Route& route : routes)
        EXPECT_EQ(route.allocator, AllocatorName(route.label)) << route.label;
}

// Runs on a new thread because the main thread already has its stack. The worker writes the
// strings and the test reads them only after the join, so they need no lock.
TEST(MemoryManagerTest, TemporaryLabelsFollowTheThreadsStack)
{
    std::string before, inside, after, owner;
    std::thread worker(
        [&]
        {
            MemoryManager& manager = GetMemoryManager();
            before = AllocatorName(kMemDefaultTemp);
            // Without a stack this temporary request falls back to ALLOC_DEFAULT. The block is
            // kept until the stack exists, to be freed under a label that by then leads elsewhere.
            void* early = AllocateWithLabel(64, kMemDefaultTemp, __FILE__, __LINE__);
            owner = OwnerName(early);
            manager.ThreadInitialize(64 * 1024);
            manager.ThreadInitialize(1024); // already has one: no effect
            // Still 65536 bytes: the second call neither replaced nor shrank the stack.
            EXPECT_EQ(size_t(64 * 1024), manager.GetTempAllocator()->GetReservedBytes());
            void* temp = AllocateWithLabel(64, kMemDefaultTemp, __FILE__, __LINE__);
            inside = OwnerName(temp);
            EXPECT_TRUE(manager.GetTempAllocator()->GetCurrentAllocator()->InBlock(temp));
            FreeWithLabel(temp, kMemDefaultTemp);
            // A block taken before the stack existed still goes back to its heap.
            FreeWithLabel(early, kMemDefaultTemp);
            // Both blocks are freed before the stack goes; afterwards the label falls back to
            // ALLOC_DEFAULT again.
            manager.ThreadCleanup();
            after = AllocatorName(kMemDefaultTemp);
        });
    worker.join();
    EXPECT_EQ("ALLOC_DEFAULT", before);
    EXPECT_EQ("ALLOC_DEFAULT", owner);
    EXPECT_EQ("ALLOC_TEMP_THREAD", inside);
    EXPECT_EQ("ALLOC_DEFAULT", after);
}

// Requests below 16 are served with 16, and others go up to the next power of two unless they are
// one already: 16 stays 16, 17 and 24 become 32, 48 becomes 64 and 100 becomes 128.
TEST(MemoryManagerTest, AlignmentIsRaisedToAPowerOfTwoOfAtLeastSixteen)
{
    struct Case
    {
        size_t requested;
        size_t served;
    };
    const Case cases[] = {{0, 16},  {1, 16},  {4, 16},  {8, 16},   {16, 16},
                          {17, 32}, {24, 32}, {48, 64}, {100, 128}};
    for (const Case& c : cases)
    {
        void* ptr =
            AllocateAlignedWithLabel(40, c.requested, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
        // The address alone proves too little, since a block aligned to 16 can happen to lie on a
        // multiple of 32. So the alignment the allocator reports for the block is compared as
        // well.
        EXPECT_EQ(c.served, DefaultAllocator::GetAlignment(ptr)) << c.requested;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(ptr) % c.served);
        FreeWithLabel(ptr, kMemDefault);
    }
}

TEST(MemoryManagerTest, SizeZeroAnswersNullAndTouchesNothing)
{
    BaseAllocator* gfx = Named("ALLOC_GFX");
    // The count with overhead is used because a block of size 0 that still had a header would
    // raise it, while the plain count of requested bytes would not move.
    const size_t used = gfx->GetUsedBytesWithOverhead();
    EXPECT_EQ(nullptr, AllocateWithLabel(0, kMemTexture, __FILE__, __LINE__));
    EXPECT_EQ(used, gfx->GetUsedBytesWithOverhead());
    FreeWithLabel(nullptr, kMemTexture);
    EXPECT_EQ(used, gfx->GetUsedBytesWithOverhead());
    // A temporary label on a thread whose stack is empty: the stack's top is null as well.
    FreeWithLabel(nullptr, kMemDefaultTemp);
    // Taking and freeing one block empties the stack again, so the null free is repeated on a
    // stack that has been used.
    void* temp = AllocateWithLabel(16, kMemDefaultTemp, __FILE__, __LINE__);
    FreeWithLabel(temp, kMemDefaultTemp);
    FreeWithLabel(nullptr, kMemDefaultTemp);
}

TEST(MemoryManagerTest, FreeingWithAnotherLabelFreesThroughTheOwner)
{
    BaseAllocator* gfx = Named("ALLOC_GFX");
    BaseAllocator* gameObject = Named("ALLOC_GAMEOBJECT");
    const size_t before = gfx->GetAllocatedBytes();
    void* texture = AllocateWithLabel(300, kMemTexture, __FILE__, __LINE__);
    void* object = AllocateWithLabel(50, kMemBaseObject, __FILE__, __LINE__);
    // The plain count grows by the requested 300 bytes, without any overhead.
    EXPECT_EQ(before + 300, gfx->GetAllocatedBytes());
    EXPECT_EQ("ALLOC_GFX", OwnerName(texture));
    FreeWithLabel(texture, kMemDefault);
    // A temporary label on a heap block: the pointer is not in the stack, so its owner has to be
    // found by address.
    FreeWithLabel(object, kMemDefaultTemp);
    EXPECT_EQ(before, gfx->GetAllocatedBytes());
    EXPECT_FALSE(gameObject->Contains(object));

    // Reallocating under a wrong label also stays with the owner.
    void* block = AllocateWithLabel(64, kMemBaseObject, __FILE__, __LINE__);
    std::memset(block, 0x42, 64);
    block = ReallocateAlignedWithLabel(block, 4096, 16, kMemTexture, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_EQ("ALLOC_GAMEOBJECT", OwnerName(block));
    // Byte 63 is the last of the old 64, so it shows that the whole content came along when the
    // block grew to 4096.
    EXPECT_EQ(0x42, static_cast<unsigned char*>(block)[63]);
    // Resizing to 0 frees the block and answers null. The old pointer is used below only as an
    // address to look up.
    EXPECT_EQ(nullptr, ReallocateAlignedWithLabel(block, 0, 16, kMemBaseObject, kAllocateOptionNone, __FILE__,
                                                  __LINE__));
    EXPECT_FALSE(gameObject->Contains(block));
}

TEST(MemoryManagerTest, BlocksNoAllocatorOwnsGoToTheCLibrary)
{
    // Memory straight from the C library (as foreign code hands it over) is released by it.
    void* foreign = calloc(1, 32);
    // This is the precondition of the test: if a heap claimed the pointer, the calls below would
    // take the ordinary path.
    EXPECT_EQ("none", OwnerName(foreign));
    foreign =
        ReallocateAlignedWithLabel(foreign, 64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(nullptr, foreign);
    FreeWithLabel(foreign, kMemDefault);
}

TEST(MemoryManagerTest, LabelsWithoutAllocatorUseTheDefaultHeapAndLogOnce)
{
    // Each label is reported once per process, so a repeated run takes a fresh custom label.
    static MemoryLabel s_NextCustomLabel = 777;
    const MemoryLabel custom = s_NextCustomLabel++;
    // The cast gives both list elements the same type, which a braced list in a range loop needs.
    for (MemoryLabel label : {MemoryLabel(kMemLabelNoAllocator), custom})
    {
        const std::string text = "No allocator is registered for memory label " + std::to_string(label) +
                                 "; ALLOC_DEFAULT serves it";
        LogCapture capture;
        void* first = AllocateWithLabel(24, label, __FILE__, __LINE__);
        const size_t afterFirst = capture.CountMessages(text);
        void* second = AllocateWithLabel(24, label, __FILE__, __LINE__);
        EXPECT_EQ("ALLOC_DEFAULT", OwnerName(first));
        EXPECT_EQ("ALLOC_DEFAULT", OwnerName(second));
        // The built-in label may have been reported earlier in the process, so zero messages are
        // allowed here. The fresh custom label must give exactly one, which is checked below.
        EXPECT_LE(afterFirst, 1u);
        // The second request must not add a message.
        EXPECT_EQ(afterFirst, capture.CountMessages(text)) << label;
        if (label == custom)
        {
            EXPECT_EQ(1u, afterFirst);
        }
        FreeWithLabel(first, label);
        FreeWithLabel(second, label);
        EXPECT_EQ("none", OwnerName(first));
        for (const LogCapture::Entry& entry : capture.Entries())
            EXPECT_EQ(kLogTypeError, entry.type);
    }
}

TEST(MemoryManagerTest, CustomLabelsUseTheirRegisteredAllocator)
{
    MemoryManager& manager = GetMemoryManager();
    DefaultAllocator custom("CUSTOM");
    // Refused registrations come first: label 100, the label without allocator, and a null
    // allocator under a label that is accepted right after.
    EXPECT_FALSE(manager.RegisterCustomLabelAllocator(100, &custom));
    EXPECT_FALSE(manager.RegisterCustomLabelAllocator(kMemLabelNoAllocator, &custom));
    EXPECT_FALSE(manager.RegisterCustomLabelAllocator(300, nullptr));
    ASSERT_TRUE(manager.RegisterCustomLabelAllocator(300, &custom));
    EXPECT_EQ(&custom, manager.GetAllocator(300));
    EXPECT_EQ(nullptr, manager.GetAllocator(301));

    LogCapture capture;
    void* ptr = AllocateWithLabel(128, 300, __FILE__, __LINE__);
    EXPECT_EQ(size_t(128), custom.GetAllocatedBytes());
    EXPECT_EQ(&custom, manager.FindAllocatorContaining(ptr));
    FreeWithLabel(ptr, kMemDefault); // found through the custom table
    EXPECT_EQ(size_t(0), custom.GetAllocatedBytes());
    // A registered label is no fallback, so nothing is logged.
    EXPECT_TRUE(capture.Entries().empty());

    // The allocator is a local object and the manager holds its address, so it must be
    // unregistered before the test returns; otherwise later lookups would reach a destroyed
    // object.
    manager.UnregisterCustomLabelAllocator(300);
    EXPECT_EQ(nullptr, manager.GetAllocator(300));
}

TEST(MemoryManagerTest, GlobalNewUsesTheCLibraryAllocator)
{
    BaseAllocator* newDelete = Named("IOS new_delete");
    // The language requires a non-null pointer even for size 0, and two live blocks must have
    // different addresses.
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    ASSERT_NE(nullptr, a);
    EXPECT_NE(a, b);
    EXPECT_TRUE(newDelete->Contains(a));
    // Even an empty request has at least 4 usable bytes, which the memset then writes.
    EXPECT_GE(static_cast<IphoneNewLabelAllocator*>(newDelete)->GetMallocSize(a), size_t(4));
    std::memset(a, 1, 4);
    ::operator delete(a);
    ::operator delete(b);
    EXPECT_FALSE(newDelete->Contains(a));

    int* numbers = new int[10];
    EXPECT_EQ("IOS new_delete", OwnerName(numbers));
    EXPECT_FALSE(newDelete->Contains(numbers + 4)); // only block starts
    delete[] numbers;

    // An alignment above the default one makes the compiler call the aligned forms of new and
    // delete, which must reach the same allocator.
    struct alignas(128) Wide
    {
        char bytes[40];
    };
    Wide* wide = new Wide;
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(wide) % 128);
    EXPECT_EQ("IOS new_delete", OwnerName(wide));
    delete wide;

    int* maybe = new (std::nothrow) int(5);
    EXPECT_EQ(5, *maybe);
    delete maybe;

    // The C library heap keeps no statistics.
    EXPECT_EQ(size_t(0), newDelete->GetAllocatedBytes());
    EXPECT_EQ(size_t(0), newDelete->GetReservedBytes());
    int local = 0;
    // An address that is no block of this heap has size 0.
    EXPECT_EQ(size_t(0), static_cast<IphoneNewLabelAllocator*>(newDelete)->GetMallocSize(&local));
}

TEST(MemoryManagerTest, NewDeleteAllocatorReallocateKeepsAlignmentAndData)
{
    IphoneNewLabelAllocator allocator("test");
    char* block = static_cast<char*>(allocator.Allocate(100, 64));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 64);
    std::memset(block, 0x11, 100);
    // Grows, shrinks, then grows again. After the step to 20 bytes only the first 20 are kept, so
    // byte 19 is the last one that can be checked in each round. The C library's realloc does not
    // promise an alignment of 64, hence the check after every move.
    for (size_t size : {size_t(5000), size_t(20), size_t(70000)})
    {
        block = static_cast<char*>(allocator.Reallocate(block, size, 64));
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 64);
        EXPECT_EQ(0x11, block[19]);
        EXPECT_TRUE(allocator.Contains(block));
    }
    EXPECT_TRUE(allocator.TryDeallocate(block));
    EXPECT_FALSE(allocator.Contains(block));
    EXPECT_FALSE(allocator.TryDeallocate(block)); // a second free is refused
}

TEST(MemoryManagerTest, MemoryOverviewListsEveryAllocator)
{
    MemoryManager& manager = GetMemoryManager();
    void* temp = AllocateWithLabel(200, kMemDefaultTemp, __FILE__, __LINE__);
    // The leading character shows that the overview is appended to the string and does not replace
    // it: the expected text starts with "xMemory" at position 0.
    std::string overview = "x";
    manager.AppendMemoryOverview(overview);
    const size_t tempUsed = manager.GetTempAllocator()->GetAllocatedBytes();
    EXPECT_GE(tempUsed, size_t(200));
    EXPECT_EQ(0u,
              overview.find("xMemory overview\n\n\n[ ALLOC_TEMP_THREAD ] used: " + std::to_string(tempUsed) +
                            "B | peak: 0B | reserved: " + std::to_string(kMainThreadTempStackSize) + "B \n"));
    size_t position = 0;
    for (int i = 1; i < manager.GetAllocatorCount(); ++i)
    {
        BaseAllocator* allocator = manager.GetAllocatorAt(i);
        // The expected line is rebuilt from the live counters after the overview was written.
        // Building strings does not disturb them, because global new goes to the heap that keeps
        // no statistics.
        const std::string line = "\n[ " + std::string(allocator->GetName()) +
                                 " ] used: " + std::to_string(allocator->GetAllocatedBytes()) +
                                 "B | peak: " + std::to_string(allocator->GetPeakAllocatedBytes()) +
                                 "B | reserved: 0B \n";
        const size_t found = overview.find(line);
        EXPECT_NE(std::string::npos, found) << line;
        // Each line must come after the previous one, so the overview follows the index order.
        EXPECT_GT(found, position);
        position = found;
    }
    FreeWithLabel(temp, kMemDefaultTemp);

    // A thread without a stack shows zeros for it.
    std::string other;
    std::thread worker([&] { GetMemoryManager().AppendMemoryOverview(other); });
    worker.join();
    EXPECT_NE(std::string::npos, other.find("\n[ ALLOC_TEMP_THREAD ] used: 0B | peak: 0B | reserved: 0B \n"));
}

TEST(MemoryManagerTest, ThreadInitializeRefusesAnEmptyStack)
{
    LogCapture capture;
    std::thread worker(
        []
        {
            GetMemoryManager().ThreadInitialize(0);
            // The per-thread front object is there even without a stack; only its current
            // allocator is null.
            EXPECT_EQ(nullptr, GetMemoryManager().GetTempAllocator()->GetCurrentAllocator());
            GetMemoryManager().ThreadCleanup(); // nothing to clean: harmless
        });
    worker.join();
    EXPECT_TRUE(capture.HasMessage("A thread's temporary stack needs a size above 0"));
}

namespace
{
// Globals, so that the observer can reach them without capturing anything.
size_t gObservedNews = 0;
size_t gObservedBytes = 0;

// The compiler may drop a new/delete pair whose block nothing reads (an uninitialised array is dropped in
// the ThreadSanitizer build): letting the pointer escape keeps the request.
template <class T> T* Kept(T* pointer)
{
    // The empty assembly takes the pointer as input and claims to touch memory, so the compiler
    // has to assume that the block is used.
    asm volatile("" : : "g"(pointer) : "memory");
    return pointer;
}
} // namespace

// The counting hook sees every form of global new with its size, and nothing once removed.
TEST(MemoryManagerTest, TheGlobalNewObserverSeesEveryGlobalNew)
{
    gObservedNews = 0;
    gObservedBytes = 0;
    SetGlobalNewObserver(
        [](size_t size)
        {
            ++gObservedNews;
            gObservedBytes += size;
        });
    int* one = Kept(new int(1));
    char* many = Kept(new char[40]);
    double* aligned = Kept(new (std::nothrow) double(2.0));
    // Removed before the checks, since strings that the test framework builds would also go
    // through global new and be counted.
    SetGlobalNewObserver(nullptr);
    int* unseen = Kept(new int(3));
    EXPECT_EQ(3u, gObservedNews);
    // With a 4-byte int and an 8-byte double this is 4 + 40 + 8 = 52 bytes; the int made after the
    // removal is missing from it.
    EXPECT_EQ(sizeof(int) + 40 + sizeof(double), gObservedBytes);
    delete one;
    delete[] many;
    delete aligned;
    delete unseen;
}
