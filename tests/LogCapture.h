#pragma once
// Captures what the engine logs and prints while it lives: console text and the log callback's view.
// One capture at a time; safe against logging from other threads.

#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

class LogCapture
{
public:
    struct Entry
    {
        std::string message;
        LogType type;
    };

    LogCapture();
    ~LogCapture();

    std::string Console() const;
    std::vector<Entry> Entries() const;
    // True when some logged message contains the text.
    bool HasMessage(const std::string& text) const;
    size_t CountMessages(const std::string& text) const;
    void Clear();
};
