/*
 * Turns the tags of a text into a list of format changes and applies such changes to a stack of
 * formats. ParseRichText looks for "<", lets Reader match the name and read the value, and records
 * one change per tag with the span it occupies; a quad gets a closing change at once. The finished
 * list passes NestingIsValid or is dropped. Whoever walks the text then hands each change to
 * ApplyTextFormatChange on reaching its start. Reader keeps no position of its own: its methods
 * move the index passed in.
 */
#include "Runtime/IMGUI/RichText.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Indexes kTagNames and kTagFlags, so all three must keep the same order. x, y, width and height
// only have a meaning as quad attributes, hence their flags of 0.
enum Tag
{
    kTagBold,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
    kTagCount
};

const char* const kTagNames[kTagCount] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
const int32_t kTagFlags[kTagCount] = {TextFormatChange::kBold,     TextFormatChange::kItalic, TextFormatChange::kColor,
                                      TextFormatChange::kSize,     TextFormatChange::kMaterial,
                                      TextFormatChange::kQuad,     0,
                                      0,                           0,
                                      0};

struct NamedColor
{
    const char* name;
    uint8_t r, g, b;
};
const NamedColor kColors[] = {
    {"red", 255, 0, 0},         {"cyan", 0, 255, 255},    {"blue", 0, 0, 255},      {"darkblue", 0, 0, 160},
    {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128}, {"yellow", 255, 255, 0}, {"lime", 0, 255, 0},
    {"fuchsia", 255, 0, 255},   {"white", 255, 255, 255}, {"silver", 192, 192, 192}, {"grey", 128, 128, 128},
    {"black", 0, 0, 0},         {"orange", 255, 165, 0},  {"brown", 165, 42, 42},   {"maroon", 128, 0, 0},
    {"green", 0, 128, 0},       {"olive", 128, 128, 0},   {"navy", 0, 0, 128},      {"teal", 0, 128, 128},
    {"aqua", 0, 255, 255},      {"magenta", 255, 0, 255},
};

inline char Low8(uint16_t unit)
{
    return static_cast<char>(unit & 0xFF);
}

inline char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct Reader
{
    const uint16_t* text;
    int32_t length;

    char At(int32_t p) const { return Low8(text[p]); }

    // The index after name when it stands at p (any ASCII case), else -1; a name running past the end
    // does not match.
    int32_t MatchName(int32_t p, const char* name) const
    {
        const int32_t n = static_cast<int32_t>(std::strlen(name));
        if (p < 0 || p > length - n)
            return -1;
        // Only the text is lowered, so a name in the tables has to be lower case to match at all.
        for (int32_t k = 0; k < n; ++k)
            if (name[k] != LowerAscii(At(p + k)))
                return -1;
        return p + n;
    }

    // On success p moves to the character that ended the name, not past it, because ReadValue
    // expects to stand on the "=". On failure p is unchanged, though closing may have been set.
    bool MatchTag(int32_t& p, int& tag, bool& closing) const
    {
        if (p >= length || At(p) != '<' || p + 1 >= length)
            return false;
        closing = At(p + 1) == '/';
        const int32_t nameStart = closing ? p + 2 : p + 1;
        for (int k = 0; k < kTagCount; ++k)
        {
            const int32_t e = MatchName(nameStart, kTagNames[k]);
            if (e < 0 || e >= length)
                continue;
            // The character after the name decides, so a short name does not match the start of a
            // longer word: in "<big>" the "b" is followed by "i" and the search goes on. Only an
            // opening tag may carry "=", and only quad may be followed by a space.
            const char next = At(e);
            if ((!closing && next == '=') || (next == ' ' && k == kTagQuad) || next == '>')
            {
                p = e;
                tag = k;
                return true;
            }
        }
        return false;
    }

    // Leaves p on the ">" or space that ended the value, or at the end of the text. Without a "="
    // the value is empty and p stays, so "<color>" reads as an empty colour name.
    std::string ReadValue(int32_t& p, bool stopAtSpace) const
    {
        std::string value;
        if (p >= length || At(p) != '=')
            return value;
        ++p;
        while (p < length)
        {
            const char c = At(p);
            if (c == '>' || (stopAtSpace && c == ' '))
                break;
            value.push_back(c);
            ++p;
        }
        // Only a matching pair of quotes goes: a value such as 151 keeps its digits.
        if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        return value;
    }

    void ParseQuadAttributes(int32_t& p, TextFormatChange& change) const
    {
        // Starts right after the name "quad". Characters that begin no attribute, such as the
        // spaces between them, are stepped over one at a time, and a matched name moves p as well,
        // so the loop ends for any input.
        while (p < length && At(p) != '>')
        {
            int attribute = -1;
            int32_t e = -1;
            for (int k = 0; k < kTagCount && attribute < 0; ++k)
            {
                e = MatchName(p, kTagNames[k]);
                if (e >= 0 && e < length && At(e) == '=')
                    attribute = k;
            }
            if (attribute < 0)
            {
                ++p;
                continue;
            }
            p = e;
            TextFormat& format = change.format;
            switch (attribute)
            {
            case kTagColor:
                change.flags |= TextFormatChange::kColor;
                format.color = ParseRichTextColor(ReadValue(p, true));
                break;
            case kTagSize:
                change.flags |= TextFormatChange::kSize;
                format.size = StringToInt(ReadValue(p, true).c_str());
                break;
            case kTagMaterial:
                change.flags |= TextFormatChange::kMaterial;
                format.material = StringToInt(ReadValue(p, true).c_str());
                break;
            case kTagX:
                ParseDecimal(ReadValue(p, true), format.quadX);
                break;
            case kTagY:
                ParseDecimal(ReadValue(p, true), format.quadY);
                break;
            case kTagWidth:
                ParseDecimal(ReadValue(p, true), format.quadWidth);
                break;
            case kTagHeight:
                ParseDecimal(ReadValue(p, true), format.quadHeight);
                break;
            default:
                // b, i, quad: the name and "=" are skipped.
                ++p;
                break;
            }
        }
    }

    // Optional sign, digits, optional fraction and exponent; out is kept when no number stands there.
    static void ParseDecimal(const std::string& value, float& out)
    {
        size_t k = 0;
        if (k < value.size() && (value[k] == '+' || value[k] == '-'))
            ++k;
        size_t digits = 0;
        while (k < value.size() && value[k] >= '0' && value[k] <= '9')
            ++k, ++digits;
        if (k < value.size() && value[k] == '.')
        {
            ++k;
            while (k < value.size() && value[k] >= '0' && value[k] <= '9')
                ++k, ++digits;
        }
        if (digits == 0)
            return;
        if (k < value.size() && (value[k] == 'e' || value[k] == 'E'))
        {
            size_t e = k + 1;
            if (e < value.size() && (value[e] == '+' || value[e] == '-'))
                ++e;
            if (e < value.size() && value[e] >= '0' && value[e] <= '9')
            {
                while (e < value.size() && value[e] >= '0' && value[e] <= '9')
                    ++e;
                k = e;
            }
        }
        // The scan bounds what strtof sees, which by itself would also take hexadecimal, inf and
        // nan. "2.5e3px" is cut to "2.5e3" and gives 2500; "1.5e" is cut to "1.5" because an
        // exponent needs a digit.
        out = std::strtof(value.substr(0, k).c_str(), nullptr);
    }
};

// Closing tags must undo the open ones in reverse order, with equal flags: "<b><i></b></i>" fails
// at "</b>" because italic is on top. A tag left open at the end fails too.
bool NestingIsValid(const std::vector<TextFormatChange>& changes, size_t first)
{
    std::vector<int32_t> open;
    for (size_t k = first; k < changes.size(); ++k)
    {
        const int32_t flags = changes[k].flags;
        if ((flags & TextFormatChange::kClosing) == 0)
        {
            open.push_back(flags);
            continue;
        }
        if (open.empty() || (flags & ~TextFormatChange::kClosing) != open.back())
            return false;
        open.pop_back();
    }
    return open.empty();
}
} // namespace

ColorRGBA32 ParseRichTextColor(const std::string& value)
{
    ColorRGBA32 color(255, 255, 255, 255);
    if (!value.empty() && value[0] == '#')
    {
        std::string code = value;
        // Short codes double each digit: "#f80" becomes "#ff8800". Six digits then fill three
        // bytes, and alpha keeps its 255.
        if (code.size() == 4 || code.size() == 5)
        {
            std::string expanded = "#";
            for (size_t k = 1; k < code.size(); ++k)
                expanded.append(2, code[k]);
            code = expanded;
        }
        if (code.size() == 7 || code.size() == 9)
        {
            uint8_t bytes[4] = {255, 255, 255, 255};
            HexStringToBytes(std::string_view(code).substr(1), (code.size() - 1) / 2, bytes);
            color = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        return color;
    }
    for (const NamedColor& named : kColors)
    {
        const size_t n = std::strlen(named.name);
        if (value.size() != n)
            continue;
        bool equal = true;
        for (size_t k = 0; k < n && equal; ++k)
            equal = LowerAscii(value[k]) == named.name[k];
        if (equal)
            return ColorRGBA32(named.r, named.g, named.b, 255);
    }
    return color;
}

void ParseRichText(const UTF16String& text, std::vector<TextFormatChange>& changes)
{
    // Entries the caller already had are neither checked nor removed: an invalid text cuts the
    // list back to this size, not to nothing.
    const size_t first = changes.size();
    const Reader reader{text.text, text.IsEmpty() ? 0 : text.length};
    int32_t i = 0;
    while (i < reader.length)
    {
        // Most of a text is no tag: skip to the next tag start before trying the names.
        while (i < reader.length && reader.At(i) != '<')
            ++i;
        if (i >= reader.length)
            break;
        int32_t p = i;
        int tag = 0;
        bool closing = false;
        if (!reader.MatchTag(p, tag, closing))
        {
            ++i;
            continue;
        }
        TextFormatChange change;
        // A tag with flags 0, such as "<x>" outside a quad, is recorded as a closing change that
        // no open tag can match. The nesting check then fails and the whole text stays plain.
        change.flags = closing || kTagFlags[tag] == 0 ? TextFormatChange::kClosing | kTagFlags[tag] : kTagFlags[tag];
        if (!closing)
        {
            if (tag == kTagColor)
                change.format.color = ParseRichTextColor(reader.ReadValue(p, false));
            else if (tag == kTagSize)
                change.format.size = StringToInt(reader.ReadValue(p, false).c_str());
            else if (tag == kTagMaterial)
                change.format.material = StringToInt(reader.ReadValue(p, false).c_str());
            else if (tag == kTagQuad)
                reader.ParseQuadAttributes(p, change);
        }
        change.start = i;
        // p stands on the ">", hence the one more: "<size=20>" at 0 has p = 8 and length 9. A quad
        // without its ">" leaves p at the end of the text, so its span reaches one unit beyond,
        // which a walker of the changes must allow for.
        change.length = p - i + 1;
        changes.push_back(change);
        if (!closing && tag == kTagQuad)
        {
            // A quad closes itself. The copy keeps the opening flags because the nesting check
            // compares them whole. A written "</quad>" therefore finds nothing to close and voids
            // the markup.
            TextFormatChange end = change;
            end.length = 0;
            end.flags = TextFormatChange::kClosing | change.flags;
            changes.push_back(end);
        }
        i = p + 1;
    }
    if (!NestingIsValid(changes, first))
        changes.resize(first);
}

void PushFormat(std::vector<TextFormat>& stack, const TextFormat& entry)
{
    stack.push_back(entry);
}

void ApplyTextFormatChange(std::vector<TextFormat>& stack, const TextFormatChange& change)
{
    if ((change.flags & TextFormatChange::kClosing) != 0)
    {
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    // Starting from a copy keeps the settings of outer tags in force: bold inside italic gives
    // style 3. Quad coordinates do not go onto the stack; they are read from the change itself.
    TextFormat top = stack.empty() ? TextFormat() : stack.back();
    if ((change.flags & TextFormatChange::kBold) != 0)
        top.style |= 1;
    if ((change.flags & TextFormatChange::kItalic) != 0)
        top.style |= 2;
    if ((change.flags & TextFormatChange::kColor) != 0)
        top.color = change.format.color;
    if ((change.flags & TextFormatChange::kSize) != 0)
        top.size = change.format.size;
    if ((change.flags & TextFormatChange::kMaterial) != 0)
        top.material = change.format.material;
    PushFormat(stack, top);
}
