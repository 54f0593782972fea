/*
 * Builds, copies, compares and frees the UTF-16 text behind UTF16String. The UTF-8 constructor
 * converts into an aligned heap buffer and CopyConstruct duplicates another text's units; both set
 * owns when they allocate, so that Release hands only such memory to FreeOwnUnits.
 */
#include "Runtime/IMGUI/TextUtil.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/UTF8.h"

namespace
{
uint16_t* AllocateUnits(size_t bytes)
{
    return static_cast<uint16_t*>(HALVO_MALLOC_ALIGNED(kMemUTF16String, bytes, 16));
}
} // namespace

UTF16String::UTF16String(const char* utf8) : UTF16String(utf8, utf8 != nullptr ? std::strlen(utf8) : 0) {}

UTF16String::UTF16String(const char* utf8, size_t bytes)
{
    if (utf8 == nullptr || bytes == 0)
        return;
    // Never more units than bytes.
    text = AllocateUnits(2 * bytes);
    owns = true;
    size_t units = 0;
    Utf8BufferToUtf16(utf8, bytes, text, units);
    length = static_cast<int32_t>(units);
    // Ill-formed input converts to nothing: keep the empty form.
    if (length == 0)
        Release();
}

UTF16String UTF16String::FromUnits(const uint16_t* units, int32_t count)
{
    UTF16String view;
    view.Borrow(units, count);
    // Copying the borrowed view runs CopyConstruct, so the result owns its units and may outlive
    // the caller's buffer.
    return UTF16String(view);
}

void UTF16String::CopyConstruct(const UTF16String& other)
{
    // Nothing is freed here: units already owned would leak, hence the Release in Assign.
    text = nullptr;
    length = 0;
    owns = false;
    if (other.length <= 0 || other.text == nullptr)
        return;
    text = AllocateUnits(2 * static_cast<size_t>(other.length));
    std::memcpy(text, other.text, 2 * static_cast<size_t>(other.length));
    length = other.length;
    owns = true;
}

void UTF16String::Assign(const UTF16String& other)
{
    Release();
    CopyConstruct(other);
}

bool UTF16String::operator==(const UTF16String& other) const
{
    if (length != other.length)
        return false;
    // With equal lengths, 0 units match whatever the pointers are.
    if (other.text == nullptr || length == 0)
        return true;
    return text != nullptr && std::memcmp(text, other.text, 2 * static_cast<size_t>(length)) == 0;
}

void UTF16String::FreeOwnUnits()
{
    if (text != nullptr)
        HALVO_FREE(kMemUTF16String, text);
}
