#include "Runtime/Threads/Thread.h"

ThreadID Thread::mainThreadId = pthread_self();

ThreadID Thread::GetCurrentThreadID()
{
    return pthread_self();
}

bool IsCurrentThread(ThreadID thread)
{
    return pthread_equal(pthread_self(), thread) != 0;
}
