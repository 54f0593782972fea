/*
 * Turns failures of the POSIX semaphore calls into log messages. The constructor records in
 * m_Created whether the semaphore exists, and the other methods test that before touching it.
 */
#include "Runtime/Threads/Semaphore.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
void ReportSemaphoreError(const char* verb, int error, const char* file, int line)
{
    char text[128];
    snprintf(text, sizeof(text), "Failed to %s a semaphore (errno:%d)\n", verb, error);
    LogMessageString(text, 0, file, line, kLogModeError);
}
} // namespace

Semaphore::Semaphore()
{
    m_Created = sem_init(&m_Semaphore, 0, 0) == 0;
    if (!m_Created)
        ReportSemaphoreError("open", errno, "Runtime/Threads/Semaphore", 158);
}

Semaphore::~Semaphore()
{
    if (!m_Created)
        return;
    if (sem_destroy(&m_Semaphore) != 0)
        ReportSemaphoreError("close", errno, "./Runtime/Threads/Semaphore", 168);
}

void Semaphore::Signal()
{
    // When the semaphore was not created, sem_post is skipped and errno would be stale, so EINVAL
    // is reported instead.
    if (!m_Created || sem_post(&m_Semaphore) != 0)
        ReportSemaphoreError("post to", m_Created ? errno : EINVAL, "Runtime/Threads/Semaphore", 188);
}

void Semaphore::WaitForSignal()
{
    if (!m_Created)
    {
        ReportSemaphoreError("wait on", EINVAL, "Runtime/Threads/Semaphore", 178);
        return;
    }
    while (sem_wait(&m_Semaphore) != 0)
    {
        // Saved at once, since later library calls may overwrite errno.
        int error = errno;
        if (error == EINTR)
            continue;
        ReportSemaphoreError("wait on", error, "Runtime/Threads/Semaphore", 178);
        return;
    }
}
