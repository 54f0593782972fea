#pragma once
// The main thread's run loop of the Linux player: a queue of tasks that run on the main thread on a later
// turn of the loop. A task belongs to the default mode, the tracking mode (served by the frame driver's
// drain before each frame) or both (common modes). Any thread may post; the main thread runs.
//
// PerformAndWait lets another thread run a task on the main thread and wait until it is done, as the
// rendering thread does with the frame function.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class FrameClock;

enum RunLoopMode
{
    kRunLoopDefaultMode = 1,
    kRunLoopTrackingMode = 2,
    kRunLoopCommonModes = kRunLoopDefaultMode | kRunLoopTrackingMode,
};

enum RunLoopRunResult
{
    kRunLoopRunFinished = 1,
    kRunLoopRunTimedOut = 3,
    kRunLoopRunHandledSource = 4,
};

class MainRunLoop
{
public:
    typedef std::function<void()> Task;

    // Queues the task for a later turn; safe from any thread.
    void Perform(Task task, RunLoopMode modes = kRunLoopDefaultMode);
    // Runs the turn hook when the mode includes the default mode, then the tasks of the mode queued before
    // the turn began or by the hook, in order; tasks those post wait for the next turn. Answers how many
    // tasks ran. Main thread.
    int RunOneTurn(RunLoopMode mode = kRunLoopDefaultMode);
    // What every default-mode turn does first, between frames: the window's event pump. Empty for none.
    // Main thread, before the loop runs.
    void SetTurnHook(Task hook);
    // Runs tasks of the mode until the time has passed (waiting on the clock for new ones), or, with
    // returnAfterSourceHandled, until one has run. Main thread.
    RunLoopRunResult RunInMode(RunLoopMode mode, double seconds, bool returnAfterSourceHandled,
                               FrameClock& clock);
    // From another thread: queues the task for the common modes and blocks until the main thread ran it.
    // On the main thread itself the task runs at once.
    void PerformAndWait(Task task);
    // Waits on the clock until a task is queued or the deadline passes. Main thread.
    void WaitForTask(double deadline, FrameClock& clock);
    // Wakes a WaitForTask or RunInMode wait (a signal's flag to look at).
    void Wake();

    size_t GetPendingCount(RunLoopMode mode = kRunLoopCommonModes) const;
    // Drops every queued task; a thread blocked in PerformAndWait is released.
    void Clear();

    // The thread that runs the loop; the constructing thread until set.
    void SetMainThread();
    bool IsMainThread() const;

private:
    struct Entry
    {
        Task task;
        RunLoopMode modes;
        // Set when a PerformAndWait caller waits for it.
        bool* done;
    };

    bool PopTask(RunLoopMode mode, Entry& entry);
    void Finish(const Entry& entry);

    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    std::deque<Entry> m_Tasks;
    Task m_TurnHook;
    std::thread::id m_MainThread = std::this_thread::get_id();
};

// The main thread's loop; valid for the whole process.
MainRunLoop& GetMainRunLoop();
