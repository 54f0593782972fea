#pragma once
// A counting semaphore (count 0 at creation) over a POSIX unnamed semaphore. Any thread may signal or
// wait; the semaphore must outlive every waiter. Failures are logged and the operation counts as done.

#include <semaphore.h>

class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal();
    // Blocks until signalled; a wait interrupted by a signal handler is resumed.
    void WaitForSignal();

private:
    sem_t m_Semaphore;
    bool m_Created;
};
