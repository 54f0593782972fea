#pragma once
// One user-interface input event (mouse, touch-as-mouse, key or command) as the platform layer fills it
// and the GUI and the script bindings read it. A plain value: every event owns its own copy of the
// command name, so copies outlive their source. Not thread-safe; one thread per event.

#include <cstdint>

#include "core-math/Vector2.h"

struct InputEvent
{
    // What a freshly made event is before the platform layer gives it a meaning.
    enum
    {
        kDefaultType = 11,
    };

    int32_t type;
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button;
    int32_t modifiers;
    float pressure;
    int32_t clickCount;
    uint16_t character;
    uint16_t keyCode;
    // Owned NUL-terminated text, or null.
    char* commandName;

    // Type 11, everything else zero, no command name.
    InputEvent();
    InputEvent(const InputEvent& other);
    // Frees the old command name first; assigning an event to itself changes nothing.
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Copies every field of other into this event as it is being constructed in place (this event holds
    // no command name of its own yet).
    void CopyConstructInPlace(const InputEvent& other);
    // Replaces the command name with a copy of name; null clears it.
    void SetCommandName(const char* name);

private:
    // Every field but the command name.
    void CopyValueFields(const InputEvent& other);
};
