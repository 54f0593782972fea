/*
 * Holds posted tasks in one mutex-guarded queue and runs them on the thread that calls RunOneTurn
 * or RunInMode. Both take entries out through PopTask, run them with the mutex released, so a task
 * may post others, and then call Finish, which sets the flag a PerformAndWait caller sleeps on.
 * m_Wake announces new work, m_Done finished or dropped work.
 */
#include "PlatformDependent/Linux/MainRunLoop.h"

#include "PlatformDependent/Linux/FrameClock.h"

void MainRunLoop::Perform(Task task, RunLoopMode modes)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Tasks.push_back(Entry{std::move(task), modes, nullptr});
    }
    m_Wake.notify_all();
}

// The caller holds m_Mutex. Takes the oldest entry whose modes overlap the given one; the others
// keep their place, so a tracking turn steps over default-only tasks.
bool MainRunLoop::PopTask(RunLoopMode mode, Entry& entry)
{
    for (std::deque<Entry>::iterator it = m_Tasks.begin(); it != m_Tasks.end(); ++it)
    {
        if ((it->modes & mode) != 0)
        {
            entry = std::move(*it);
            m_Tasks.erase(it);
            return true;
        }
    }
    return false;
}

// The flag lives on the waiting caller's stack, so it is written under the mutex and not touched
// afterwards: once the mutex is free that caller may return.
void MainRunLoop::Finish(const Entry& entry)
{
    if (entry.done == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        *entry.done = true;
    }
    m_Done.notify_all();
}

void MainRunLoop::SetTurnHook(Task hook)
{
    m_TurnHook = std::move(hook);
}

int MainRunLoop::RunOneTurn(RunLoopMode mode)
{
    if ((mode & kRunLoopDefaultMode) != 0 && m_TurnHook)
        m_TurnHook();
    // Counted once, after the hook, so that a task which posts itself again cannot keep the turn
    // going.
    size_t available = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const Entry& entry : m_Tasks)
        {
            if ((entry.modes & mode) != 0)
                ++available;
        }
    }
    int ran = 0;
    for (; available > 0; --available)
    {
        Entry entry;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Fewer entries may be left than were counted, for instance after a task called Clear.
            if (!PopTask(mode, entry))
                break;
        }
        if (entry.task)
            entry.task();
        Finish(entry);
        ++ran;
    }
    return ran;
}

RunLoopRunResult MainRunLoop::RunInMode(RunLoopMode mode, double seconds, bool returnAfterSourceHandled,
                                        FrameClock& clock)
{
    const double deadline = clock.Now() + seconds;
    bool handled = false;
    for (;;)
    {
        Entry entry;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            if (!PopTask(mode, entry))
            {
                // Looked at only when no task of the mode is queued, so even with seconds at 0 the
                // queued ones run first.
                if (clock.Now() >= deadline)
                    return handled ? kRunLoopRunFinished : kRunLoopRunTimedOut;
                clock.WaitUntil(m_Wake, lock, deadline);
                continue;
            }
        }
        if (entry.task)
            entry.task();
        Finish(entry);
        handled = true;
        if (returnAfterSourceHandled)
            return kRunLoopRunHandledSource;
    }
}

void MainRunLoop::PerformAndWait(Task task)
{
    // Queueing here would deadlock: the thread that has to run the task would be the one waiting
    // for it.
    if (IsMainThread())
    {
        if (task)
            task();
        return;
    }
    bool done = false;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Tasks.push_back(Entry{std::move(task), kRunLoopCommonModes, &done});
    m_Wake.notify_all();
    m_Done.wait(lock, [&done] { return done; });
}

void MainRunLoop::WaitForTask(double deadline, FrameClock& clock)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // A queued task of either mode ends the wait, whichever mode the caller serves next.
    if (!m_Tasks.empty() || clock.Now() >= deadline)
        return;
    clock.WaitUntil(m_Wake, lock, deadline);
}

void MainRunLoop::Wake()
{
    m_Wake.notify_all();
}

size_t MainRunLoop::GetPendingCount(RunLoopMode mode) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t count = 0;
    for (const Entry& entry : m_Tasks)
    {
        if ((entry.modes & mode) != 0)
            ++count;
    }
    return count;
}

void MainRunLoop::Clear()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (Entry& entry : m_Tasks)
        {
            // Releases the waiter although its task never ran; this has to come before the
            // entries, which hold the pointers, are dropped.
            if (entry.done != nullptr)
                *entry.done = true;
        }
        m_Tasks.clear();
    }
    m_Done.notify_all();
}

void MainRunLoop::SetMainThread()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_MainThread = std::this_thread::get_id();
}

bool MainRunLoop::IsMainThread() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_MainThread == std::this_thread::get_id();
}

MainRunLoop& GetMainRunLoop()
{
    static MainRunLoop loop;
    return loop;
}
