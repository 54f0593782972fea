/*
 * Copies, assigns and frees input events, whose one delicate member is the heap-allocated command
 * text: the plain fields go through one shared routine, and the text is duplicated separately.
 */
#include "Runtime/Misc/InputEvent.h"

#include <cstring>

namespace
{
char* DuplicateCommandName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Counts the terminator too, so "Copy" takes 5 bytes and an empty name still gets a 1-byte
    // array.
    const size_t length = std::strlen(name) + 1;
    char* copy = new char[length];
    std::memcpy(copy, name, length);
    return copy;
}
} // namespace

InputEvent::InputEvent()
    : type(kDefaultType), mousePosition(0.0f, 0.0f), delta(0.0f, 0.0f), button(0), modifiers(0),
      pressure(0.0f), clickCount(0), character(0), keyCode(0), commandName(nullptr)
{
}

InputEvent::InputEvent(const InputEvent& other) : commandName(nullptr)
{
    CopyConstructInPlace(other);
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    CopyValueFields(other);
    // Duplicates before freeing, so the event is never left pointing at freed text.
    SetCommandName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    delete[] commandName;
}

void InputEvent::CopyConstructInPlace(const InputEvent& other)
{
    CopyValueFields(other);
    // Overwrites the pointer without freeing it, which is right only while this event owns no
    // text.
    commandName = DuplicateCommandName(other.commandName);
}

void InputEvent::CopyValueFields(const InputEvent& other)
{
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
}

void InputEvent::SetCommandName(const char* name)
{
    // Handing back the event's own pointer, or null when there is none, changes nothing; equal
    // text at another address is still copied.
    if (name == commandName)
        return;
    char* copy = DuplicateCommandName(name);
    delete[] commandName;
    commandName = copy;
}
