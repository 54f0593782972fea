/*
 * Builds whole TrueType files in memory as big-endian byte vectors. FontFile and Collection both
 * rest on AppendFace, which takes finished tables from FaceTables, reserves a directory for them
 * and patches in each offset once the table's place is known. FaceTables draws the outlines with
 * Glyph and fills loca, hmtx and cmap from one glyph numbering, so a change to the glyph count or
 * order must be carried through all of them. No state is kept between calls: equal descriptions
 * give equal bytes.
 */
#pragma once
// A small TrueType writer for the font fuzzers' seeds: one face with a glyph for every printable ASCII
// character (boxes of sizes that vary with the character, the space empty), a cmap, metrics and a name
// table; and 'ttcf' collections of such faces. Only what FreeType needs to open a face and render its
// glyphs; checksums are left 0 (FreeType does not check them).

#include <cstdint>
#include <string>
#include <vector>

namespace fontwriter
{
typedef std::vector<uint8_t> Bytes;

struct FaceDescription
{
    std::string family = "Seed Sans";
    std::string style = "Regular";
    // head.macStyle: bit 0 bold, bit 1 italic.
    uint16_t macStyle = 0;
    // When false the name table is left out altogether, so family and style no longer reach the
    // file.
    bool withNames = true;
    // Goes into head only. Outlines and metrics are fixed numbers, so a larger value makes the
    // glyphs render smaller.
    uint16_t unitsPerEm = 1000;
};

// High byte first, keeping the low 16 bits; negative values arrive in two's complement, so -200 is
// stored as FF 38.
inline void Put16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

inline void Put32(Bytes& out, uint32_t value)
{
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFFu);
}

// Overwrites four bytes already in out, so the caller must have reserved them; out does not grow
// here.
inline void Set32(Bytes& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

const uint16_t kFirstCharacter = 0x20;
const uint16_t kLastCharacter = 0x7E;
// 95 characters plus glyph 0, the one for missing characters: 0x7E - 0x20 + 2 = 96.
const uint16_t kGlyphCount = kLastCharacter - kFirstCharacter + 2;

// Glyph g (1 = the space) of the face: a box, or a box with a square hole, whose sides vary with g.
inline Bytes Glyph(uint16_t g)
{
    Bytes out;
    if (g <= 1)
        return out;
    const int16_t width = static_cast<int16_t>(100 + (g * 37) % 700);
    const int16_t height = static_cast<int16_t>(150 + (g * 53) % 650);
    const int16_t bottom = static_cast<int16_t>((g % 5 == 0) ? -150 : 0);
    const bool hole = g % 3 == 0;
    // Runs up the left side first, thus clockwise. Glyph 2 is 174 wide and 256 high, with corners
    // (50,0), (50,256), (224,256), (224,0).
    std::vector<int16_t> xs = {50, 50, static_cast<int16_t>(50 + width), static_cast<int16_t>(50 + width)};
    std::vector<int16_t> ys = {bottom, static_cast<int16_t>(bottom + height), static_cast<int16_t>(bottom + height),
                               bottom};
    std::vector<uint16_t> ends = {3};
    if (hole)
    {
        const int16_t inset = static_cast<int16_t>(width / 4);
        const int16_t inner = static_cast<int16_t>(height / 4);
        // The inner square runs the other way round, so the nonzero winding rule leaves it
        // unfilled. Glyph 3 is 211 wide, giving an inset of 52 and inner sides at x 102 and 209.
        xs.insert(xs.end(), {static_cast<int16_t>(50 + inset), static_cast<int16_t>(50 + width - inset),
                             static_cast<int16_t>(50 + width - inset), static_cast<int16_t>(50 + inset)});
        ys.insert(ys.end(), {static_cast<int16_t>(bottom + inner), static_cast<int16_t>(bottom + inner),
                             static_cast<int16_t>(bottom + height - inner),
                             static_cast<int16_t>(bottom + height - inner)});
        ends.push_back(7);
    }
    Put16(out, static_cast<uint16_t>(ends.size()));
    Put16(out, 50);
    Put16(out, static_cast<uint16_t>(bottom));
    Put16(out, static_cast<uint16_t>(50 + width));
    Put16(out, static_cast<uint16_t>(bottom + height));
    for (uint16_t end : ends)
        Put16(out, end);
    Put16(out, 0);
    // Flag 1 means on the curve, with no short or repeated form, so every coordinate below takes a
    // full 16-bit delta.
    for (size_t i = 0; i < xs.size(); ++i)
        out.push_back(1);
    int16_t last = 0;
    for (int16_t x : xs)
    {
        Put16(out, static_cast<uint16_t>(x - last));
        last = x;
    }
    last = 0;
    for (int16_t y : ys)
    {
        Put16(out, static_cast<uint16_t>(y - last));
        last = y;
    }
    // loca stores half offsets, so a glyph must have an even length; the two shapes take 34 and 56
    // bytes.
    if (out.size() % 2 != 0)
        out.push_back(0);
    return out;
}

inline Bytes NameTable(const FaceDescription& face)
{
    const std::string full = face.family + " " + face.style;
    std::string postScript = face.family + "-" + face.style;
    for (char& c : postScript)
        if (c == ' ')
            c = '_';
    const std::vector<std::pair<uint16_t, std::string>> names = {
        {1, face.family}, {2, face.style}, {4, full}, {6, postScript}};
    Bytes strings;
    Bytes out;
    Put16(out, 0);
    Put16(out, static_cast<uint16_t>(names.size()));
    // Where the strings start: after the 6-byte header and four 12-byte records, at 54. The
    // offsets in the records count from there.
    Put16(out, static_cast<uint16_t>(6 + 12 * names.size()));
    for (const auto& name : names)
    {
        Put16(out, 3);
        Put16(out, 1);
        Put16(out, 0x409);
        Put16(out, name.first);
        Put16(out, static_cast<uint16_t>(name.second.size() * 2));
        Put16(out, static_cast<uint16_t>(strings.size()));
        // Widens each byte to a UTF-16 unit; the cast to unsigned keeps bytes above 0x7F from
        // being sign-extended.
        for (char c : name.second)
            Put16(strings, static_cast<uint8_t>(c));
    }
    out.insert(out.end(), strings.begin(), strings.end());
    return out;
}

struct Table
{
    const char* tag;
    Bytes data;
};

// The tables of one face, sorted by tag as the directory wants them.
inline std::vector<Table> FaceTables(const FaceDescription& face)
{
    Bytes glyf;
    Bytes loca;
    Bytes hmtx;
    for (uint16_t g = 0; g < kGlyphCount; ++g)
    {
        // Taken before the glyph is appended, so an empty glyph shares its offset with the next
        // one, which is how loca marks it empty.
        Put16(loca, static_cast<uint32_t>(glyf.size() / 2));
        const Bytes glyph = Glyph(g);
        glyf.insert(glyf.end(), glyph.begin(), glyph.end());
        // The advance is the box width plus 50 units on either side; the two empty glyphs get 300.
        Put16(hmtx, static_cast<uint16_t>(g <= 1 ? 300 : 200 + (g * 37) % 700));
        Put16(hmtx, 50);
    }
    // One entry more than there are glyphs, since a glyph's length is the difference between its
    // offset and the next.
    Put16(loca, static_cast<uint32_t>(glyf.size() / 2));

    Bytes cmap;
    Put16(cmap, 0);
    Put16(cmap, 1);
    Put16(cmap, 3);
    Put16(cmap, 1);
    Put32(cmap, 12);
    // Format 4 with two segments: the printable characters to glyphs 1 on, then the closing 0xFFFF.
    Put16(cmap, 4);
    Put16(cmap, 16 + 8 * 2);
    Put16(cmap, 0);
    Put16(cmap, 4);
    Put16(cmap, 4);
    Put16(cmap, 1);
    Put16(cmap, 0);
    Put16(cmap, kLastCharacter);
    Put16(cmap, 0xFFFF);
    Put16(cmap, 0);
    Put16(cmap, kFirstCharacter);
    Put16(cmap, 0xFFFF);
    // Added to the character modulo 65536: 'A' is 0x41, and 0x41 - 31 = 34 is its glyph. The
    // closing segment's delta of 1 turns 0xFFFF into glyph 0.
    Put16(cmap, static_cast<uint16_t>(1 - kFirstCharacter));
    Put16(cmap, 1);
    Put16(cmap, 0);
    Put16(cmap, 0);

    Bytes head;
    Put32(head, 0x00010000);
    Put32(head, 0x00010000);
    Put32(head, 0);
    Put32(head, 0x5F0F3CF5);
    Put16(head, 0x000B);
    Put16(head, face.unitsPerEm);
    for (int i = 0; i < 4; ++i)
        Put32(head, 0);
    Put16(head, 0);
    Put16(head, static_cast<uint16_t>(-150));
    Put16(head, 800);
    Put16(head, 800);
    Put16(head, face.macStyle);
    Put16(head, 8);
    Put16(head, 2);
    // Selects the short loca format, matching the halved offsets above.
    Put16(head, 0);
    Put16(head, 0);

    Bytes hhea;
    Put32(hhea, 0x00010000);
    Put16(hhea, 800);
    Put16(hhea, static_cast<uint16_t>(-200));
    Put16(hhea, 0);
    Put16(hhea, 900);
    Put16(hhea, 50);
    Put16(hhea, 0);
    Put16(hhea, 800);
    Put16(hhea, 1);
    Put16(hhea, 0);
    Put16(hhea, 0);
    for (int i = 0; i < 5; ++i)
        Put16(hhea, 0);
    // Every glyph has its own advance and bearing pair in hmtx, so this count must equal the glyph
    // count.
    Put16(hhea, kGlyphCount);

    Bytes maxp;
    Put32(maxp, 0x00010000);
    Put16(maxp, kGlyphCount);
    Put16(maxp, 8);
    Put16(maxp, 2);
    Put16(maxp, 0);
    Put16(maxp, 0);
    Put16(maxp, 2);
    for (int i = 0; i < 8; ++i)
        Put16(maxp, 0);

    Bytes post;
    Put32(post, 0x00030000);
    for (int i = 0; i < 7; ++i)
        Put32(post, 0);

    std::vector<Table> tables = {{"cmap", cmap}, {"glyf", glyf}, {"head", head}, {"hhea", hhea},
                                 {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp}};
    // Added here, between maxp and post, to keep the tags sorted.
    if (face.withNames)
        tables.push_back({"name", NameTable(face)});
    tables.push_back({"post", post});
    return tables;
}

// Appends a face's directory and tables at the end of out; offsets count from the start of out.
inline void AppendFace(Bytes& out, const FaceDescription& face)
{
    const std::vector<Table> tables = FaceTables(face);
    const size_t start = out.size();
    uint16_t power = 1;
    uint16_t log = 0;
    // Finds the largest power of two not above the table count for the search fields: 9 tables
    // give 8 and 3, hence 128, 3 and 16.
    while (power * 2 <= tables.size())
    {
        power = static_cast<uint16_t>(power * 2);
        ++log;
    }
    Put32(out, 0x00010000);
    Put16(out, static_cast<uint16_t>(tables.size()));
    Put16(out, static_cast<uint16_t>(power * 16));
    Put16(out, log);
    Put16(out, static_cast<uint16_t>(tables.size() * 16 - power * 16));
    const size_t directory = out.size();
    out.resize(directory + tables.size() * 16, 0);
    for (size_t i = 0; i < tables.size(); ++i)
    {
        while (out.size() % 4 != 0)
            out.push_back(0);
        const size_t entry = directory + i * 16;
        for (int c = 0; c < 4; ++c)
            out[entry + static_cast<size_t>(c)] = static_cast<uint8_t>(tables[i].tag[c]);
        // Recorded after the padding, so each table starts on a multiple of four; bytes 4 to 7 of
        // the entry, the checksum, stay 0.
        Set32(out, entry + 8, static_cast<uint32_t>(out.size()));
        Set32(out, entry + 12, static_cast<uint32_t>(tables[i].data.size()));
        out.insert(out.end(), tables[i].data.begin(), tables[i].data.end());
    }
    (void)start;
}

inline Bytes FontFile(const FaceDescription& face)
{
    Bytes out;
    AppendFace(out, face);
    return out;
}

// A 'ttcf' collection (version 1) of the faces, each face's directory after the header.
inline Bytes Collection(const std::vector<FaceDescription>& faces)
{
    Bytes out;
    out.insert(out.end(), {'t', 't', 'c', 'f'});
    Put32(out, 0x00010000);
    Put32(out, static_cast<uint32_t>(faces.size()));
    const size_t offsets = out.size();
    out.resize(offsets + faces.size() * 4, 0);
    for (size_t i = 0; i < faces.size(); ++i)
    {
        while (out.size() % 4 != 0)
            out.push_back(0);
        // Three faces make a 24-byte header, so the first directory lies at 24. AppendFace counts
        // offsets from the start of the collection, as the format requires.
        Set32(out, offsets + i * 4, static_cast<uint32_t>(out.size()));
        AppendFace(out, faces[i]);
    }
    return out;
}
} // namespace fontwriter
