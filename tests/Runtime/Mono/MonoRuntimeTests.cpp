#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
MonoClass* FixtureClass(const char* name)
{
    MonoImage* image =
        ScriptingTestRuntime::LoadAssembly(ScriptingTestRuntime::FixtureAssemblyPath("HalvoTestScripts.dll"));
    return image != nullptr ? mono_class_from_name(image, "HalvoTests", name) : nullptr;
}

// Invokes a static method of the fixture's Smoke class; the exception (or null) goes to *exception.
MonoObject* InvokeSmoke(const char* method, int parameterCount, void** arguments, MonoObject** exception)
{
    MonoClass* smoke = FixtureClass("Smoke");
    if (smoke == nullptr)
        return nullptr;
    MonoMethod* found = mono_class_get_method_from_name(smoke, method, parameterCount);
    EXPECT_NE(found, nullptr) << method;
    if (found == nullptr)
        return nullptr;
    *exception = nullptr;
    return mono_runtime_invoke(found, nullptr, arguments, exception);
}

TEST(MonoRuntime, RunsAScriptMethod)
{
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    EXPECT_TRUE(IsMonoInitialized());
    int a = 2;
    int b = 40;
    void* arguments[] = {&a, &b};
    MonoObject* exception = nullptr;
    MonoObject* result = InvokeSmoke("Add", 2, arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 42);

    void* greetArguments[] = {mono_string_new(mono_domain_get(), "engine")};
    result = InvokeSmoke("Greet", 1, greetArguments, &exception);
    ASSERT_EQ(exception, nullptr);
    char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
    EXPECT_STREQ(text, "Hello, engine");
    mono_free(text);
}

TEST(MonoRuntime, ClassLibrariesReachTheirNativeHelpers)
{
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    double value = 2.5;
    void* arguments[] = {&value, mono_string_new(mono_domain_get(), "/")};
    MonoObject* exception = nullptr;
    MonoObject* result = InvokeSmoke("FormatAndProbe", 2, arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
    EXPECT_STREQ(text, "2.50 False True");
    mono_free(text);
}

TEST(MonoRuntime, FloatArithmeticKeepsDoublePrecision)
{
    float a = 16777216.0f;
    float b = 1.0f;
    void* arguments[] = {&a, &b};
    MonoObject* exception = nullptr;
    MonoObject* result = InvokeSmoke("SumOfFloats", 2, arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<double*>(mono_object_unbox(result)), 16777217.0);
}

// A managed exception, thrown by the script or by the runtime for a null reference (a fault the
// runtime's signal handler turns into an exception), comes back through the out-parameter.
TEST(MonoRuntime, ExceptionsReturnThroughTheOutParameter)
{
    struct Case
    {
        const char* method;
        MonoString* argument;
        const char* exceptionClass;
        const char* message;
    };
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    const Case cases[] = {
        {"Throw", mono_string_new(mono_domain_get(), "from the script"), "System.InvalidOperationException",
         "from the script"},
        {"LengthOf", nullptr, "System.NullReferenceException", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        void* arguments[] = {c.argument};
        MonoObject* exception = nullptr;
        MonoObject* result = InvokeSmoke(c.method, 1, arguments, &exception);
        EXPECT_EQ(result, nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(ScriptingTestRuntime::ClassFullName(mono_object_get_class(exception)), c.exceptionClass);
        if (c.message != nullptr)
        {
            EXPECT_EQ(ScriptingTestRuntime::ExceptionMessage(exception), c.message);
        }
    }
}

// The main thread runs its native code in the safe state and a native in the unsafe one: native work there
// that may wait for a script thread is made safe for its span, and the scopes nest both ways.
TEST(MonoRuntime, SafeScopeMakesAnUnsafeThreadSafeForItsSpanOnly)
{
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    EXPECT_TRUE(IsCurrentThreadGCSafe());
    {
        ScriptingGCSafeScope already;
        EXPECT_TRUE(IsCurrentThreadGCSafe());
    }
    {
        ScriptingGCUnsafeScope managed;
        EXPECT_FALSE(IsCurrentThreadGCSafe());
        {
            ScriptingGCSafeScope waiting;
            EXPECT_TRUE(IsCurrentThreadGCSafe());
            {
                ScriptingGCSafeScope nested;
                EXPECT_TRUE(IsCurrentThreadGCSafe());
            }
            EXPECT_TRUE(IsCurrentThreadGCSafe());
            {
                ScriptingGCUnsafeScope again;
                EXPECT_FALSE(IsCurrentThreadGCSafe());
            }
            EXPECT_TRUE(IsCurrentThreadGCSafe());
        }
        EXPECT_FALSE(IsCurrentThreadGCSafe());
        mono_gc_collect(mono_gc_max_generation());
    }
    EXPECT_TRUE(IsCurrentThreadGCSafe());
}

// A native running in the unsafe state (as natives do) that waits for an engine lock whose holder collects
// is safe while it waits, so the collection goes on and the holder lets go.
TEST(MonoRuntime, WaitingForALockHeldByACollectingThreadDoesNotHoldTheCollection)
{
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    Mutex lock;
    std::atomic<bool> held(false);
    std::atomic<bool> collected(false);
    std::thread holder([&] {
        lock.Lock();
        held.store(true);
        const bool attached = AttachThreadToScriptDomain(mono_get_root_domain()) != nullptr;
        if (attached)
        {
            mono_gc_collect(mono_gc_max_generation());
            DetachThreadFromScriptDomain();
        }
        collected.store(attached);
        lock.Unlock();
    });
    while (!held.load())
        std::this_thread::yield();
    {
        ScriptingGCUnsafeScope managed;
        Mutex::AutoLock waiting(lock);
        EXPECT_FALSE(IsCurrentThreadGCSafe());
    }
    holder.join();
    EXPECT_TRUE(collected.load());
}

// The engine's handle hooks are backed by the runtime: a strong handle keeps its object alive and in
// place through collections, a weak one follows it while it lives.
TEST(MonoRuntime, GCHandlesHoldObjectsThroughCollections)
{
    MonoClass* holder = FixtureClass("Holder");
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(GetScriptingRuntimeInterface(), nullptr);
    MonoObject* object = mono_object_new(mono_domain_get(), holder);
    ASSERT_NE(object, nullptr);
    ScriptingObjectWrapper* wrapper = reinterpret_cast<ScriptingObjectWrapper*>(object);
    const uint32_t strong = CreateScriptingGCHandle(wrapper);
    const uint32_t weak = CreateScriptingWeakGCHandle(wrapper);
    ASSERT_NE(strong, 0u);
    ASSERT_NE(weak, 0u);

    int rounds = 20000;
    void* arguments[] = {&rounds};
    MonoObject* exception = nullptr;
    InvokeSmoke("Churn", 1, arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    mono_gc_collect(mono_gc_max_generation());

    EXPECT_EQ(GetScriptingGCHandleTarget(strong), wrapper);
    EXPECT_EQ(GetScriptingGCHandleTarget(weak), wrapper);
    EXPECT_EQ(mono_object_get_class(reinterpret_cast<MonoObject*>(GetScriptingGCHandleTarget(strong))),
              holder);
    FreeScriptingGCHandle(weak);
    FreeScriptingGCHandle(strong);
}

TEST(MonoRuntime, RefusesASecondStart)
{
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    LogCapture capture;
    EXPECT_FALSE(
        InitializeMono({ScriptingTestRuntime::ManagedFolder()}, ScriptingTestRuntime::ManagedFolder()));
    EXPECT_EQ(capture.Console(), "");
    EXPECT_TRUE(IsMonoInitialized());
}

// Without the core library the runtime would end the process itself: the start is refused first, and
// the caller can still report and exit with its own status.
TEST(MonoRuntimeDeathTest, WithoutCoreLibraryTheStartIsRefused)
{
    EXPECT_EXIT(
        {
            const bool started = InitializeMono({"/nonexistent-folder"}, "/nonexistent-folder");
            std::fprintf(stderr, "started=%d initialized=%d\n", started, IsMonoInitialized());
            std::exit(started ? 0 : 1);
        },
        testing::ExitedWithCode(1), "started=0 initialized=0");
}

TEST(MonoRuntimeDeathTest, PrintsThePathsAndStopsOnce)
{
    EXPECT_EXIT(
        {
            LogCapture capture;
            const std::string managed = ScriptingTestRuntime::ManagedFolder();
            const bool started = InitializeMono({managed, "/second"}, managed);
            const std::string console = capture.Console();
            const bool printed = console == "Mono path[0] = '" + managed + "'\nMono path[1] = '/second'\n";
            CleanupMono();
            CleanupMono();
            const bool restarted = InitializeMono({managed}, managed);
            std::fprintf(stderr, "started=%d printed=%d stopped=%d restarted=%d\n", started, printed,
                         !IsMonoInitialized(), restarted);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "started=1 printed=1 stopped=1 restarted=0");
}

TEST(MonoRuntime, PlatformAssemblyIsAFileDirectlyInASearchPath)
{
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    const std::string managed = ScriptingTestRuntime::ManagedFolder();
    std::string backslashed = AppendPathName(managed, "System.dll");
    for (char& c : backslashed)
        if (c == '/')
            c = '\\';
    struct Case
    {
        std::string path;
        bool platform;
    };
    const Case cases[] = {
        {AppendPathName(managed, "mscorlib.dll"), true},
        {backslashed, true},
        {AppendPathName(managed, "Sub/mscorlib.dll"), false},
        {managed, false},
        {"mscorlib.dll", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        LogCapture capture;
        EXPECT_EQ(IsPlatformAssembly(c.path.c_str()), c.platform);
        EXPECT_EQ(capture.Console(), std::string(c.platform ? "Platform" : "Non platform") +
                                         " assembly: " + c.path + " (this message is harmless)\n");
    }
}

// A foreign thread that runs steps on request, so a test can interleave several of them.
class ForeignThread
{
public:
    ForeignThread() : m_Thread([this] { Run(); }) {}
    ~ForeignThread()
    {
        Do([] {});
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }

    // Runs the step on the thread and waits for it.
    void Do(std::function<void()> step)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Step = std::move(step);
        m_Wake.notify_all();
        m_Done.wait(lock, [this] { return !m_Step; });
    }

    void* Attach()
    {
        void* handle = nullptr;
        Do([&] { handle = AttachThreadToScriptDomain(mono_get_root_domain()); });
        return handle;
    }
    bool Detach()
    {
        bool detached = false;
        Do([&] { detached = DetachThreadFromScriptDomain(); });
        return detached;
    }
    // The smoke script's Add run on the thread; -1 when the call fails.
    int Add(int a, int b)
    {
        int sum = -1;
        Do(
            [&]
            {
                void* arguments[] = {&a, &b};
                MonoObject* exception = nullptr;
                MonoObject* result = InvokeSmoke("Add", 2, arguments, &exception);
                if (result != nullptr && exception == nullptr)
                    sum = *static_cast<int*>(mono_object_unbox(result));
            });
        return sum;
    }
    // Whether the runtime sees the thread in a domain.
    bool InDomain()
    {
        bool inDomain = false;
        Do([&] { inDomain = mono_domain_get() != nullptr; });
        return inDomain;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Wake.wait(lock, [this] { return m_Quit || m_Step; });
            if (m_Step)
            {
                m_Step();
                m_Step = nullptr;
                m_Done.notify_all();
            }
            else if (m_Quit)
                return;
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    std::function<void()> m_Step;
    bool m_Quit = false;
    std::thread m_Thread;
};

TEST(MonoRuntime, ThreadDetachesAtItsLastDetach)
{
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    ForeignThread thread;
    EXPECT_FALSE(thread.InDomain());
    EXPECT_FALSE(thread.Detach());
    void* handle = thread.Attach();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(thread.Attach(), handle);
    EXPECT_TRUE(thread.InDomain());
    // Attached, the thread runs script code.
    EXPECT_EQ(thread.Add(20, 22), 42);
    EXPECT_TRUE(thread.Detach());
    EXPECT_TRUE(thread.InDomain());
    EXPECT_TRUE(thread.Detach());
    EXPECT_FALSE(thread.InDomain());
    EXPECT_FALSE(thread.Detach());
}

TEST(MonoRuntime, AFifthForeignThreadIsNotAttached)
{
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    std::vector<std::unique_ptr<ForeignThread>> threads;
    for (int i = 0; i < kMaxAttachedScriptThreads + 1; ++i)
        threads.emplace_back(new ForeignThread);
    for (int i = 0; i < kMaxAttachedScriptThreads; ++i)
        EXPECT_NE(threads[i]->Attach(), nullptr) << i;
    ForeignThread& fifth = *threads[kMaxAttachedScriptThreads];
    EXPECT_EQ(fifth.Attach(), nullptr);
    EXPECT_FALSE(fifth.InDomain());
    EXPECT_FALSE(fifth.Detach());

    // The first thread frees its entry; the second keeps counting in its own, and the fifth now gets
    // the freed one.
    EXPECT_TRUE(threads[0]->Detach());
    EXPECT_NE(threads[1]->Attach(), nullptr);
    EXPECT_NE(fifth.Attach(), nullptr);
    EXPECT_TRUE(threads[1]->Detach());
    EXPECT_TRUE(threads[1]->InDomain());
    EXPECT_TRUE(threads[1]->Detach());
    EXPECT_FALSE(threads[1]->InDomain());
    for (int i = 2; i < kMaxAttachedScriptThreads + 1; ++i)
        EXPECT_TRUE(threads[i]->Detach()) << i;
}
} // namespace

namespace
{
// With the scripting library linked, the engine's class list has the manager of the assemblies.
TEST(MonoRuntime, ThePlayerClassListRegistersTheMonoManager)
{
    RegisterAllEngineClasses();
    Object::InitializeAllClasses();
    const ClassRecord* record = Object::ClassIDToRecord(CLASS_MonoManager);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->className, "MonoManager");
    ASSERT_NE(record->base, nullptr);
    EXPECT_EQ(record->base->classID, CLASS_GlobalGameManager);
    EXPECT_FALSE(record->isAbstract);
    Object::CleanupAllClasses();
}
} // namespace

namespace
{
// Records the domain the loading thread runs in.
class DomainProbe : public PreloadManagerOperation
{
public:
    void RunOnLoadingThread() override
    {
        domain.store(mono_domain_get());
        m_Done.store(true);
    }
    std::atomic<MonoDomain*> domain{nullptr};
};

TEST(MonoRuntime, TheLoadingThreadRunsInTheScriptDomain)
{
    MonoDomain* domain = ScriptingTestRuntime::Start();
    ASSERT_NE(domain, nullptr);
    PreloadManager preload;
    DomainProbe* probe = new DomainProbe;
    preload.Enqueue(probe);
    preload.WaitUntilIdle();
    EXPECT_EQ(probe->domain.load(), domain);
    preload.StopThread();
    probe->Release();
}
} // namespace

namespace
{
// Collections with attached threads in native code. A thread the collector waited for would hang the
// collection for good, so each case below either finishes or never does.

// Sits on the loading thread in native code (a condition wait) until released, after an optional piece
// of script work, and records what the thread looked like to the runtime.
class NativeWaitOperation : public PreloadManagerOperation
{
public:
    enum Before
    {
        kNothing,
        kTableAttach, // what a log message forwarded to scripts from this thread does
        kScriptCall,  // script work inside the unsafe scope
    };

    NativeWaitOperation(Before before, MonoMethod* add) : m_Before(before), m_Add(add) {}

    void RunOnLoadingThread() override
    {
        if (m_Before == kTableAttach)
        {
            attachedByTable = AttachThreadToScriptDomain(mono_get_root_domain()) != nullptr;
            safeWhileAttached = IsCurrentThreadGCSafe();
            detachedByTable = DetachThreadFromScriptDomain();
        }
        else if (m_Before == kScriptCall)
        {
            ScriptingGCUnsafeScope managed;
            safeInScope = IsCurrentThreadGCSafe();
            int a = 40;
            int b = 2;
            void* arguments[] = {&a, &b};
            MonoObject* exception = nullptr;
            MonoObject* result = mono_runtime_invoke(m_Add, nullptr, arguments, &exception);
            if (result != nullptr && exception == nullptr)
                sum = *static_cast<int*>(mono_object_unbox(result));
        }
        inDomain = mono_domain_get() != nullptr;
        safe = IsCurrentThreadGCSafe();
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Waiting = true;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_Released; });
        m_Done.store(true);
    }

    void WaitUntilWaiting()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Waiting; });
    }
    void Resume()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Released = true;
        m_Changed.notify_all();
    }

    bool attachedByTable = false;
    bool safeWhileAttached = true;
    bool detachedByTable = false;
    bool safeInScope = true;
    int sum = 0;
    bool inDomain = false;
    bool safe = false;

private:
    Before m_Before;
    MonoMethod* m_Add;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Waiting = false;
    bool m_Released = false;
};

TEST(MonoRuntime, CollectionsFinishWhileTheLoadingThreadWaitsInNativeCode)
{
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    MonoClass* smoke = FixtureClass("Smoke");
    ASSERT_NE(smoke, nullptr);
    MonoMethod* add = mono_class_get_method_from_name(smoke, "Add", 2);
    ASSERT_NE(add, nullptr);
    for (NativeWaitOperation::Before before :
         {NativeWaitOperation::kNothing, NativeWaitOperation::kTableAttach, NativeWaitOperation::kScriptCall})
    {
        SCOPED_TRACE(static_cast<int>(before));
        PreloadManager preload;
        NativeWaitOperation* operation = new NativeWaitOperation(before, add);
        preload.Enqueue(operation);
        preload.MainThreadStep();
        operation->WaitUntilWaiting();

        const int collections = mono_gc_collection_count(mono_gc_max_generation());
        mono_gc_collect(mono_gc_max_generation());
        EXPECT_GT(mono_gc_collection_count(mono_gc_max_generation()), collections);

        operation->Resume();
        preload.WaitUntilIdle();
        preload.StopThread();
        EXPECT_TRUE(operation->inDomain);
        EXPECT_TRUE(operation->safe);
        if (before == NativeWaitOperation::kTableAttach)
        {
            // The table makes the known thread unsafe for its span and gives it back attached and safe.
            EXPECT_TRUE(operation->attachedByTable);
            EXPECT_FALSE(operation->safeWhileAttached);
            EXPECT_TRUE(operation->detachedByTable);
        }
        if (before == NativeWaitOperation::kScriptCall)
        {
            EXPECT_FALSE(operation->safeInScope);
            EXPECT_EQ(operation->sum, 42);
        }
        operation->Release();
    }
}

// A foreign thread that attached through the table for its calls and detached again may wait in native
// code as long as it likes.
TEST(MonoRuntime, CollectionsFinishWhileADetachedForeignThreadWaitsInNativeCode)
{
    ASSERT_NE(ScriptingTestRuntime::Start(), nullptr);
    ForeignThread thread;
    ASSERT_NE(thread.Attach(), nullptr);
    bool safeWhileAttached = true;
    thread.Do([&] { safeWhileAttached = IsCurrentThreadGCSafe(); });
    EXPECT_FALSE(safeWhileAttached);
    ASSERT_TRUE(thread.Detach());
    // Back in its condition wait now.
    int collections = mono_gc_collection_count(mono_gc_max_generation());
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_GT(mono_gc_collection_count(mono_gc_max_generation()), collections);

    // It attaches again for its next call as a new thread would.
    ASSERT_NE(thread.Attach(), nullptr);
    EXPECT_TRUE(thread.InDomain());
    EXPECT_EQ(thread.Add(40, 2), 42);
    ASSERT_TRUE(thread.Detach());
    EXPECT_FALSE(thread.InDomain());
    collections = mono_gc_collection_count(mono_gc_max_generation());
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_GT(mono_gc_collection_count(mono_gc_max_generation()), collections);
}
} // namespace
