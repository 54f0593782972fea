#pragma once
// UTF-16 text as the GUI and the text generators use it: units, a length and whether the units are owned.
// An owned text is a heap copy; a borrowed one is a view of a managed string's characters, valid only while
// that string lives (the GUI borrows only within one internal call). An empty text is (null, 0, false).

#include <cstdint>
#include <string>

typedef struct _MonoString MonoString;

struct UTF16String
{
    uint16_t* text = nullptr;
    int32_t length = 0;
    bool owns = false;

    UTF16String() = default;
    // Zero-terminated UTF-8 (null counts as empty); an own copy.
    explicit UTF16String(const char* utf8);
    // byteCount bytes of UTF-8 (zero bytes inside are kept as units).
    UTF16String(const char* utf8, size_t byteCount);
    explicit UTF16String(const std::string& utf8) : UTF16String(utf8.data(), utf8.size()) {}
    UTF16String(const UTF16String& other) { CopyConstruct(other); }
    UTF16String& operator=(const UTF16String& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    ~UTF16String() { Release(); }

    static UTF16String FromUTF8(const char* utf8) { return UTF16String(utf8); }
    // An own copy of count units.
    static UTF16String FromUnits(const uint16_t* units, int32_t count);
    static UTF16String FromUnits(const std::u16string& units)
    {
        return FromUnits(reinterpret_cast<const uint16_t*>(units.data()), static_cast<int32_t>(units.size()));
    }

    // Into an empty text only (construction).
    void CopyConstruct(const UTF16String& other);
    // Frees own units, then copies.
    void Assign(const UTF16String& other);
    // Frees own units, then views count units without copying them. Inline: every GUI control borrows its
    // content's texts.
    void Borrow(const uint16_t* units, int32_t count)
    {
        Release();
        if (units == nullptr || count <= 0)
            return;
        text = const_cast<uint16_t*>(units);
        length = count;
    }
    // Frees own units, then views the managed string's characters; null or "" give an empty text.
    void BorrowScriptingString(MonoString* string);
    // Null for an empty text; otherwise a new managed string of the units.
    MonoString* ToScriptingString() const;
    void Clear() { Release(); }

    bool IsEmpty() const { return length == 0 || text == nullptr; }
    std::u16string ToU16String() const
    {
        return IsEmpty() ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(text), length);
    }
    // Same length and, when the other's pointer is set, the same units.
    bool operator==(const UTF16String& other) const;
    bool operator!=(const UTF16String& other) const { return !(*this == other); }

private:
    void Release()
    {
        if (owns)
            FreeOwnUnits();
        text = nullptr;
        length = 0;
        owns = false;
    }
    void FreeOwnUnits();
};
