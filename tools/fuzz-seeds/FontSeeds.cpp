#include "tools/fuzz-seeds/FontSeeds.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "tools/fuzz-seeds/FontFileWriter.h"
#include "tools/fuzz-seeds/SeedFile.h"

namespace
{
typedef std::vector<uint8_t> Bytes;
using fontwriter::FaceDescription;

FaceDescription Face(const char* family, const char* style, uint16_t macStyle)
{
    FaceDescription face;
    face.family = family;
    face.style = style;
    face.macStyle = macStyle;
    return face;
}

// One folder as the font-file fuzzer reads it: per file a name length byte, the name, a 16-bit
// little-endian length and the bytes.
Bytes Folder(const std::vector<std::pair<std::string, Bytes>>& files)
{
    Bytes out;
    for (const auto& file : files)
    {
        out.push_back(static_cast<uint8_t>(file.first.size()));
        out.insert(out.end(), file.first.begin(), file.first.end());
        const size_t size = file.second.size() < 0xFFFF ? file.second.size() : 0xFFFF;
        out.push_back(static_cast<uint8_t>(size));
        out.push_back(static_cast<uint8_t>(size >> 8));
        out.insert(out.end(), file.second.begin(), file.second.begin() + static_cast<long>(size));
    }
    return out;
}

bool WriteFileSeeds(const std::string& folder)
{
    const Bytes sans = fontwriter::FontFile(Face("Seed Sans", "Regular", 0));
    const Bytes bold = fontwriter::FontFile(Face("Seed Sans", "Bold", 1));
    const Bytes oblique = fontwriter::FontFile(Face("Seed Sans", "Oblique", 2));
    FaceDescription nameless = Face("", "", 0);
    nameless.withNames = false;
    const Bytes collection = fontwriter::Collection(
        {Face("Seed Serif", "Regular", 0), Face("Seed Serif", "Bold Italic", 3), Face("Seed Mono", "Regular", 0)});
    Bytes damaged = sans;
    damaged.resize(damaged.size() / 3);
    Bytes badCount = collection;
    // A collection header claiming more faces than it holds.
    badCount[11] = 9;

    const std::vector<std::pair<std::string, Bytes>> seeds[] = {
        {{"SeedSans.ttf", sans}},
        {{"SeedSans.ttf", sans}, {"SeedSansBold.otf", bold}, {"SeedSansOblique.ttf", oblique}},
        {{"Faces.ttc", collection}},
        {{"Nameless.ttf", fontwriter::FontFile(nameless)}, {"Damaged.ttf", damaged}},
        {{"ArialBold.ttf", sans}, {"notes.TTF", sans}, {"xttf", bold}, {"Arial.dfont", damaged}},
        {{"Second.ttf", oblique}, {"First.ttf", sans}, {"Third.ttf", bold}},
        {{"Counted.ttc", badCount}},
    };
    int n = 0;
    for (const auto& seed : seeds)
        if (!WriteSeedFile(folder, "folder-" + std::to_string(n++), Folder(seed)))
            return false;
    return true;
}

void Put16(Bytes& out, int value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(static_cast<unsigned>(value) >> 8));
}

struct Change
{
    int position, skip, flags, size;
};

// One request as the request fuzzer reads it: size (16-bit), style, text length and UTF-16 units, the
// change count and per change position (16-bit), covered count, flags (16-bit) and size (16-bit).
void Request(Bytes& out, int size, int style, const std::u16string& text, const std::vector<Change>& changes)
{
    Put16(out, size);
    out.push_back(static_cast<uint8_t>(style));
    out.push_back(static_cast<uint8_t>(text.size()));
    for (char16_t c : text)
        Put16(out, c);
    out.push_back(static_cast<uint8_t>(changes.size()));
    for (const Change& c : changes)
    {
        Put16(out, c.position);
        out.push_back(static_cast<uint8_t>(c.skip));
        Put16(out, c.flags);
        Put16(out, c.size);
    }
}

// The font header: font size, spacing, padding, device texture limit choice.
Bytes Header(int fontSize, int spacing, int padding, int limit)
{
    return Bytes{static_cast<uint8_t>(fontSize), static_cast<uint8_t>(spacing), static_cast<uint8_t>(padding),
                 static_cast<uint8_t>(limit)};
}

bool WriteRequestSeeds(const std::string& folder)
{
    const int kBold = 1, kItalic = 2, kSize = 8, kClosing = 1 << 15;
    std::vector<Bytes> seeds;

    Bytes plain = Header(16, 1, 0, 3);
    Request(plain, 0, 0, u"Hello, text mesh!", {});
    seeds.push_back(plain);

    // Bold, italic and size tags, a closing change, and changes at and past the text's end.
    Bytes tagged = Header(14, 1, 1, 3);
    Request(tagged, 0, 0, u"<b>Bold</b> and <size=30>big</size>",
            {{0, 3, kBold, 0}, {7, 4, kClosing, 0}, {16, 9, kSize, 30}, {28, 7, kClosing, 0}, {35, 0, kItalic, 0},
             {36, 2, kSize, 200}});
    seeds.push_back(tagged);

    // Many distinct characters in several requests: the texture is rebuilt and grows.
    Bytes many = Header(32, 2, 0, 3);
    std::u16string all;
    for (char16_t c = 0x21; c < 0x7F; ++c)
        all.push_back(c);
    Request(many, 0, 0, all, {});
    Request(many, 48, kBold, all, {{10, 0, kItalic, 0}});
    Request(many, 64, kItalic, all, {{0, 0, kSize, 80}});
    seeds.push_back(many);

    // A font of size 0 and a small device limit; control characters and non-ASCII text.
    Bytes small = Header(0, 0, 0, 1);
    Request(small, 12, 0, u"\n\t\x01 \u00e9\u4e2d\ufffd", {{3, 1, kSize, 8}});
    seeds.push_back(small);

    // Sizes beyond every texture, negative sizes and wide padding.
    Bytes huge = Header(20, 1, 6, 4);
    Request(huge, 5000, 0, u"W", {});
    Request(huge, -4, 0, u"Mm", {{1, 1, kSize, 65000}});
    seeds.push_back(huge);

    int n = 0;
    for (const Bytes& seed : seeds)
        if (!WriteSeedFile(folder, "request-" + std::to_string(n++), seed))
            return false;
    return true;
}
} // namespace

bool WriteFontSeeds(const std::string& kind, const std::string& folder)
{
    if (kind == "font-files")
        return WriteFileSeeds(folder);
    if (kind == "font-requests")
        return WriteRequestSeeds(folder);
    return false;
}
