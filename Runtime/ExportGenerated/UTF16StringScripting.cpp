// The managed-string side of UTF16String: it needs the runtime, which the GUI library does not link.
#include <mono/jit/jit.h>
#include <mono/metadata/object.h>

#include "Runtime/IMGUI/TextUtil.h"

void UTF16String::BorrowScriptingString(MonoString* string)
{
    if (string == nullptr)
    {
        Borrow(nullptr, 0);
        return;
    }
    Borrow(reinterpret_cast<const uint16_t*>(mono_string_chars(string)), mono_string_length(string));
}

MonoString* UTF16String::ToScriptingString() const
{
    if (IsEmpty())
        return nullptr;
    // Made from the length, so units of value 0 inside the text are kept.
    return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text), length);
}
