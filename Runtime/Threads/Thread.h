#pragma once
// The engine's thread wrapper over POSIX threads. Every thread started through Thread gets a 128 KiB
// temporary stack allocator for its lifetime. A Thread object is driven from one owning thread.

#include <pthread.h>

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

    // stackSize 0: the system default. processor is recorded only.
    void Run(EntryFunction entry, void* userData, unsigned stackSize = 0, int processor = -1);
    void WaitForExit(bool requestQuit = true);
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }

    bool IsRunning() const { return m_Running; }
    bool IsQuitSignaled() const { return m_QuitRequested; }
    void SignalQuit() { m_QuitRequested = true; }
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    int GetDefaultPriority() const { return m_DefaultPriority; }

    static void Sleep(double seconds);
    static ThreadID GetCurrentThreadID();

    // The main thread's id: recorded when the process starts, and again at engine start-up.
    static ThreadID mainThreadId;

private:
    static void* ThreadEntryTrampoline(void* self);

    pthread_t m_Thread;
    bool m_HasHandle;
    int m_DefaultPriority;
    int m_Processor;
    void* m_UserData;
    EntryFunction m_EntryPoint;
    volatile bool m_Running;
    volatile bool m_QuitRequested;
    int m_Priority;
    const char* m_Name;
};

bool IsCurrentThread(ThreadID thread);
