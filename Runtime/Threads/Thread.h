#pragma once
// The engine's thread wrapper over POSIX threads. Every thread started through Thread gets a 128 KiB
// temporary stack allocator for its lifetime. A Thread object is driven (Run, WaitForExit, SetPriority,
// destruction) from one owning thread; the entry may poll IsQuitSignaled from its own thread.

#include <atomic>
#include <pthread.h>
#include <time.h>

typedef pthread_t ThreadID;

enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread();
    // Joins a thread that is still running or not yet joined, after logging that it was not cleaned up.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // stackSize 0: the system default (sizes below the system minimum are raised to it). processor is
    // recorded only. Refused (logged) while a previous thread is still attached.
    void Run(EntryFunction entry, void* userData, unsigned stackSize = 0, int processor = -1);
    void WaitForExit(bool requestQuit = true);
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }

    bool IsRunning() const { return m_Running.load(); }
    bool IsQuitSignaled() const { return m_QuitRequested.load(); }
    void SignalQuit() { m_QuitRequested.store(true); }
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    int GetDefaultPriority() const { return m_DefaultPriority; }
    int GetProcessor() const { return m_Processor; }

    // Microsecond resolution; negative or not-a-number durations do not sleep.
    static void Sleep(double seconds);
    // The interval Sleep waits for: whole seconds rounded toward minus infinity, the rest in whole
    // microseconds.
    static timespec SleepInterval(double seconds);
    // The system priority an engine priority maps to, within a policy's range and the thread's default.
    static int SystemPriorityFor(int priority, int minimum, int maximum, int defaultPriority);
    static ThreadID GetCurrentThreadID();

    // The main thread's id: recorded when the process starts, and again at engine start-up.
    static ThreadID mainThreadId;

private:
    static void* ThreadEntryTrampoline(void* self);
    void ApplyPriority(int priority);
    void Join();

    pthread_t m_Thread;
    bool m_HasHandle;
    int m_DefaultPriority;
    int m_Processor;
    void* m_UserData;
    EntryFunction m_EntryPoint;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_QuitRequested;
    int m_Priority;
    const char* m_Name;
};

bool IsCurrentThread(ThreadID thread);
