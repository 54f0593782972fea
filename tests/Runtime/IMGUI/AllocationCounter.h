#pragma once
// Counts global operator new calls while a counter lives (through the memory manager's observer). Main
// thread use only; one counter at a time.

#include <cstddef>

class NewCounter
{
public:
    NewCounter();
    ~NewCounter();
    NewCounter(const NewCounter&) = delete;
    NewCounter& operator=(const NewCounter&) = delete;

    size_t GetCount() const;
};
