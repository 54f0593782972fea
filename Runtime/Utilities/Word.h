#pragma once
// ASCII string helpers: case, comparison, number parsing and formatting, splitting and the packed engine
// version number. They keep no state; any thread may call them.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Change only 'A' to 'Z' (or 'a' to 'z'); other bytes, non-ASCII ones included, stay.
char ToLowerChar(char c);
char ToUpperChar(char c);

// The difference of the first unequal pair after lower-casing 'A' to 'Z' (bytes taken unsigned, the end
// of a text counting as 0); 0 when both end together.
int StrICmp(std::string_view a, std::string_view b);
bool BeginsWith(std::string_view string, std::string_view prefix);
bool EndsWith(std::string_view string, std::string_view suffix);
std::string ConcatStrings(std::string_view a, std::string_view b);

// Replaces every occurrence from start on; inserted replacements are not searched again.
void ReplaceAll(std::string& string, std::string_view find, std::string_view replacement, size_t start = 0);

std::string IntToString(int value);
// A decimal parse like atol, clamped to the int range; 0 for null or no digits.
int StringToInt(const char* text);
// Sign, digits and an optional fraction; no exponent. used (may be null) receives the characters taken.
float SimpleStringToFloat(const char* text, int* used = nullptr);
// Decodes count bytes from 2 x count hex digits (either case). A character that is no hex digit, or a text
// that ends early, decodes as nibble 0 and makes the call answer false; out is always fully written.
bool HexStringToBytes(std::string_view text, size_t count, void* out);

// Results longer than 10239 characters are cut there.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The non-empty runs between separators, in order.
std::vector<std::string> SplitString(const char* text, size_t length, char separator);
inline std::vector<std::string> SplitString(const std::string& text, char separator)
{
    return SplitString(text.data(), text.size(), separator);
}

// Packs "4.0.0f7" as 0x04008007: major (two digits), minor, patch, release type, build (three digits).
uint32_t GetNumericVersion(std::string_view version);
