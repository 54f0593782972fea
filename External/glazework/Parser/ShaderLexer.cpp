/*
 * Turns shader source text into tokens for a parser, one per call. BeginScan takes a private copy
 * of the text, NextToken walks it until a rule yields a token code, and EndScan frees the copy and
 * the stored token texts. Everything lives in one global scanner, so only one scan can be under
 * way at a time. The lexer state picks which keywords are known: some keywords switch it, as do a
 * closing brace and the caller through SetLexState. Internal rules return -1 for text that was
 * consumed without giving a token, and a token's value is left in the shared value that
 * GetTokenValue exposes.
 */
#include "External/glazework/Parser/ShaderLexer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Utilities/Word.h"

namespace Glazework
{
namespace
{
// Stored in nextState for rows that leave the state alone. States index an array from 0, so -1
// cannot be one of them.
const int kUnchanged = -1;
// FindKeyword rejects longer words before hashing. The longest table entries, such as
// "oneminusconstantcolor", have 21 letters; a keyword of more than 24 would never be found unless
// this grows too.
const size_t kMaxKeywordLength = 24;
const size_t kTextChunkSize = 32768;
// Digits of a #line number beyond this many are still consumed but no longer change the value.
// Leading zeros count towards the limit.
const int kMaxLineDigits = 255;

// One row of a keyword table: the spelling, the token it gives, the integer that goes with the
// token and the state to enter afterwards.
struct Keyword
{
    // Has to be lower case because lookups lower only the input text; a capital here would never
    // match.
    const char* word; // lower case
    int token;
    // Handed out as value.integer. Its meaning depends on the token, so the same number in two
    // groups of rows is unrelated.
    int value;
    // An int rather than a LexState, so that it can also hold kUnchanged.
    int nextState;
};

// The general keyword set: recognised in LexGeneral, LexTexGen and LexBindTarget.
const Keyword kGeneralKeywords[] = {
    {"shader", TokShader, 0, kUnchanged},
    {"properties", TokProperties, 0, kUnchanged},
    {"range", TokRange, 0, kUnchanged},
    {"subshader", TokSubShader, 0, kUnchanged},
    {"category", TokCategory, 0, kUnchanged},
    {"pass", TokPass, 0, kUnchanged},
    {"usepass", TokUsePass, 0, kUnchanged},
    {"grabpass", TokGrabPass, 0, kUnchanged},
    {"fallback", TokFallback, 0, kUnchanged},
    {"dependency", TokDependency, 0, kUnchanged},
    {"tags", TokTags, 0, kUnchanged},
    {"name", TokName, 0, kUnchanged},
    {"lod", TokLOD, 0, kUnchanged},
    {"program", TokProgram, 0, kUnchanged},
    {"subprogram", TokSubProgram, 0, kUnchanged},
    {"cull", TokCull, 0, kUnchanged},
    {"zwrite", TokZWrite, 0, kUnchanged},
    {"alphatomask", TokAlphaToMask, 0, kUnchanged},
    {"offset", TokOffset, 0, kUnchanged},
    {"separatespecular", TokSeparateSpecular, 0, kUnchanged},
    {"lighting", TokLighting, 0, kUnchanged},
    {"material", TokMaterial, 0, kUnchanged},
    {"ambient", TokAmbient, 0, kUnchanged},
    {"diffuse", TokDiffuse, 0, kUnchanged},
    {"specular", TokSpecular, 0, kUnchanged},
    {"emission", TokEmission, 0, kUnchanged},
    {"shininess", TokShininess, 0, kUnchanged},
    {"blend", TokBlend, 0, kUnchanged},
    {"blendop", TokBlendOpCommand, 0, kUnchanged},
    {"bindchannels", TokBindChannels, 0, kUnchanged},
    {"ztest", TokZTest, 0, LexComparison},
    {"alphatest", TokAlphaTest, 0, LexComparison},
    {"colormask", TokColorMaskCommand, 0, LexColorMask},
    {"fog", TokFog, 0, LexFog},
    {"colormaterial", TokColorMaterial, 0, LexColorMaterial},
    {"bind", TokBind, 0, LexBindTarget},
    {"on", TokOn, 1, kUnchanged},
    {"true", TokOn, 1, kUnchanged},
    {"off", TokOff, 0, kUnchanged},
    {"false", TokOff, 0, kUnchanged},
    {"front", TokCullMode, 1, kUnchanged},
    {"back", TokCullMode, 2, kUnchanged},
    {"zero", TokBlendFactor, 0, kUnchanged},
    {"one", TokBlendFactor, 1, kUnchanged},
    {"dstcolor", TokBlendFactor, 2, kUnchanged},
    {"srccolor", TokBlendFactor, 3, kUnchanged},
    {"oneminusdstcolor", TokBlendFactor, 4, kUnchanged},
    {"srcalpha", TokBlendFactor, 5, kUnchanged},
    {"oneminussrccolor", TokBlendFactor, 6, kUnchanged},
    {"dstalpha", TokBlendFactor, 7, kUnchanged},
    {"oneminusdstalpha", TokBlendFactor, 8, kUnchanged},
    {"srcalphasaturate", TokBlendFactor, 9, kUnchanged},
    {"oneminussrcalpha", TokBlendFactor, 10, kUnchanged},
    {"constantcolor", TokBlendFactor, 1, kUnchanged},
    {"oneminusconstantcolor", TokBlendFactor, 0, kUnchanged},
    {"constantalpha", TokBlendFactor, 1, kUnchanged},
    {"oneminusconstantalpha", TokBlendFactor, 0, kUnchanged},
    {"add", TokBlendOp, 0, kUnchanged},
    {"sub", TokBlendOp, 1, kUnchanged},
    {"revsub", TokBlendOp, 2, kUnchanged},
    {"min", TokBlendOp, 3, kUnchanged},
    {"max", TokBlendOp, 4, kUnchanged},
};

// Kept apart from the general set because LexBindTarget has its own "color" row, which gives
// TokBindTarget; adding both to that state would put one spelling in it twice.
const Keyword kColorCommand[] = {{"color", TokColor, 0, kUnchanged}};

// LexGeneral and LexTextureStage.
const Keyword kTextureAndProgramKeywords[] = {
    {"settexture", TokSetTexture, 0, LexTextureStage},
    {"2d", TokTextureDimension, 2, LexTextureStage},
    {"3d", TokTextureDimension, 3, LexTextureStage},
    {"cube", TokTextureDimension, 4, LexTextureStage},
    {"rect", TokTextureDimension, 2, LexTextureStage},
    {"any", TokTextureDimension, 5, LexTextureStage},
    {"float", TokFloat, 0, kUnchanged},
    {"vector", TokVector, 0, kUnchanged},
    {"matrix", TokMatrix, 0, kUnchanged},
    {"keywords", TokKeywords, 0, kUnchanged},
    {"constbuffer", TokConstBuffer, 0, kUnchanged},
    {"bindcb", TokBindCB, 0, kUnchanged},
    {"setbuffer", TokSetBuffer, 0, kUnchanged},
};

// Several spellings here mean something else in LexGeneral: "one" gives TokStageOne instead of
// TokBlendFactor, and "bind" does not switch to LexBindTarget. That is why LexTextureStage does
// not get the general table.
const Keyword kTextureStageKeywords[] = {
    {"bind", TokBind, 0, kUnchanged},
    {"constantcolor", TokStageConstantColor, 0, kUnchanged},
    {"combine", TokCombine, 0, kUnchanged},
    {"one", TokStageOne, 0, kUnchanged},
    {"quad", TokQuad, 0, kUnchanged},
    {"double", TokDouble, 0, kUnchanged},
    {"lerp", TokLerp, 0, kUnchanged},
    {"dot3", TokDot3, 0, kUnchanged},
    {"dot3rgba", TokDot3RGBA, 0, kUnchanged},
    {"lightmapmode", TokLightmapMode, 0, kUnchanged},
    {"texgen", TokTexGen, 0, LexTexGen},
    {"previous", TokCombinerSource, 0, kUnchanged},
    {"texture", TokCombinerSource, 1, kUnchanged},
    {"constant", TokCombinerSource, 2, kUnchanged},
    {"primary", TokCombinerSource, 3, kUnchanged},
};

// Entered after "ztest" or "alphatest". Each row goes back to LexGeneral, so the state lasts for
// one comparison word: "ZTest LEqual" gives TokZTest, then TokComparison with 4, and the next word
// is read as general again. "true" gives the same result as "lequal".
const Keyword kComparisonKeywords[] = {
    {"never", TokComparison, 1, LexGeneral},
    {"less", TokComparison, 2, LexGeneral},
    {"equal", TokComparison, 3, LexGeneral},
    {"lequal", TokComparison, 4, LexGeneral},
    {"greater", TokComparison, 5, LexGeneral},
    {"notequal", TokComparison, 6, LexGeneral},
    {"gequal", TokComparison, 7, LexGeneral},
    {"always", TokComparison, 8, LexGeneral},
    {"true", TokComparison, 4, LexGeneral},
    {"false", TokOff, 0, LexGeneral},
    {"off", TokOff, 0, LexGeneral},
};

// No row leaves the state, since a fog block holds several settings; the closing brace does that
// in ScanPunctuation. The -1 of "global" is its value, not a kUnchanged.
const Keyword kFogKeywords[] = {
    {"color", TokColor, 0, kUnchanged},     {"mode", TokMode, 0, kUnchanged},
    {"density", TokDensity, 0, kUnchanged}, {"range", TokRange, 0, kUnchanged},
    {"off", TokFogMode, 0, kUnchanged},     {"linear", TokFogMode, 1, kUnchanged},
    {"exp", TokFogMode, 2, kUnchanged},     {"exp2", TokFogMode, 3, kUnchanged},
    {"global", TokFogMode, -1, kUnchanged},
};

// Not part of the keyword index: ScanColorMaterial tries these rows directly at each position of
// the text.
const Keyword kColorMaterialKeywords[] = {
    {"emission", TokColorMaterialMode, 1, LexGeneral},
    {"ambientanddiffuse", TokColorMaterialMode, 2, LexGeneral},
};

// Entered by "texgen" within a texture stage, so each mode returns to LexTextureStage and not to
// LexGeneral.
const Keyword kTexGenKeywords[] = {
    {"spheremap", TokTexGenMode, 1, LexTextureStage},  {"objectlinear", TokTexGenMode, 2, LexTextureStage},
    {"eyelinear", TokTexGenMode, 3, LexTextureStage},  {"cubereflect", TokTexGenMode, 4, LexTextureStage},
    {"cubenormal", TokTexGenMode, 5, LexTextureStage},
};

// Names that can follow "bind" outside a texture stage. "color" and "color0" give the same value,
// while "texcoord" (4) and "texcoord0" (5) are distinct.
const Keyword kBindTargetKeywords[] = {
    {"vertex", TokBindTarget, 1, LexGeneral},     {"color", TokBindTarget, 2, LexGeneral},
    {"color0", TokBindTarget, 2, LexGeneral},     {"normal", TokBindTarget, 3, LexGeneral},
    {"texcoord", TokBindTarget, 4, LexGeneral},   {"texcoord0", TokBindTarget, 5, LexGeneral},
    {"texcoord1", TokBindTarget, 6, LexGeneral},  {"texcoord2", TokBindTarget, 7, LexGeneral},
    {"texcoord3", TokBindTarget, 8, LexGeneral},  {"texcoord4", TokBindTarget, 9, LexGeneral},
    {"texcoord5", TokBindTarget, 10, LexGeneral}, {"texcoord6", TokBindTarget, 11, LexGeneral},
    {"texcoord7", TokBindTarget, 12, LexGeneral}, {"attr0", TokBindTarget, 13, LexGeneral},
    {"attr1", TokBindTarget, 14, LexGeneral},     {"attr2", TokBindTarget, 15, LexGeneral},
    {"attr3", TokBindTarget, 16, LexGeneral},     {"attr4", TokBindTarget, 17, LexGeneral},
    {"attr5", TokBindTarget, 18, LexGeneral},     {"attr6", TokBindTarget, 19, LexGeneral},
    {"attr7", TokBindTarget, 20, LexGeneral},     {"attr8", TokBindTarget, 21, LexGeneral},
    {"attr9", TokBindTarget, 22, LexGeneral},     {"attr10", TokBindTarget, 23, LexGeneral},
    {"attr11", TokBindTarget, 24, LexGeneral},    {"attr12", TokBindTarget, 25, LexGeneral},
    {"attr13", TokBindTarget, 26, LexGeneral},    {"attr14", TokBindTarget, 27, LexGeneral},
    {"attr15", TokBindTarget, 28, LexGeneral},
};

// Combiner sources written as two words with exactly one space: longer than the first word alone.
const Keyword kAlphaSources[] = {
    {"previous alpha", TokCombinerSource, 4, kUnchanged},
    {"texture alpha", TokCombinerSource, 5, kUnchanged},
    {"constant alpha", TokCombinerSource, 6, kUnchanged},
    {"primary alpha", TokCombinerSource, 7, kUnchanged},
};

// The one-word keywords of each state in an open-addressed table keyed by a hash of the lower-case
// word, so a word that is no keyword usually costs one probe. Built once; the tables above never change,
// and no state holds one spelling twice.
const uint32_t kKeywordSlots = 512;

// Touches ASCII letters only and ignores the locale; bytes from 0x80 up come back unchanged.
inline char Lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : static_cast<char>(c);
}

// Used both to fill the index and to look words up, so any change affects both sides alike. Worked
// through for "on": start with the length 2, 2 * 33 ^ 'o' = 45, 45 * 33 ^ 'n' = 1443, which is
// slot 419 of 512. "ON" gives the same result.
inline uint32_t HashLower(const char* p, size_t length)
{
    uint32_t hash = static_cast<uint32_t>(length);
    for (size_t i = 0; i < length; ++i)
        hash = hash * 33u ^ static_cast<unsigned char>(Lower(static_cast<unsigned char>(p[i])));
    return hash;
}

// Hash and length are stored beside the pointer so that most mismatches are settled without
// reading the keyword's text.
struct KeywordSlot
{
    // Null marks a free slot, which is also what ends a probe.
    const Keyword* keyword;
    uint32_t hash;
    uint32_t length;
};

// One row of slots for each lexer state, so the same spelling can stand for different tokens in
// different states.
struct KeywordIndex
{
    KeywordSlot slots[kLexStateCount][kKeywordSlots];

    // Inserts by linear probing: a taken slot sends the word to the next one, wrapping from 511 to
    // 0. Each state must keep at least one free slot, or this loop and the one in FindKeyword
    // would not end.
    template <size_t N> void AddAll(LexState state, const Keyword (&table)[N])
    {
        for (const Keyword& keyword : table)
        {
            const size_t length = std::strlen(keyword.word);
            const uint32_t hash = HashLower(keyword.word, length);
            uint32_t slot = hash % kKeywordSlots;
            while (slots[state][slot].keyword != nullptr)
                slot = (slot + 1) % kKeywordSlots;
            slots[state][slot] = {&keyword, hash, static_cast<uint32_t>(length)};
        }
    }

    KeywordIndex()
    {
        // Makes every slot free and has to come before the first AddAll. States that get no table,
        // such as LexColorMask, stay empty, so lookups in them end at the first probe.
        std::memset(this, 0, sizeof(*this));
        AddAll(LexGeneral, kGeneralKeywords);
        AddAll(LexGeneral, kColorCommand);
        AddAll(LexGeneral, kTextureAndProgramKeywords);
        AddAll(LexTexGen, kGeneralKeywords);
        AddAll(LexTexGen, kColorCommand);
        AddAll(LexTexGen, kTexGenKeywords);
        // kColorCommand is left out on purpose: in this state "color" has to come from
        // kBindTargetKeywords.
        AddAll(LexBindTarget, kGeneralKeywords);
        AddAll(LexBindTarget, kBindTargetKeywords);
        AddAll(LexTextureStage, kTextureAndProgramKeywords);
        AddAll(LexTextureStage, kTextureStageKeywords);
        AddAll(LexComparison, kComparisonKeywords);
        AddAll(LexFog, kFogKeywords);
    }
};

const KeywordIndex& GetKeywordIndex()
{
    // Built on the first lookup, not at program start; the language guarantees that the
    // construction runs once.
    static const KeywordIndex index;
    return index;
}

inline bool IsLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
// "#" counts as a letter so that "#line" is measured as one word and can then be compared with the
// directive names.
inline bool IsIdentifierStart(unsigned char c)
{
    return IsLetter(c) || c == '_' || c == '#';
}
// "-" and "." do not continue a word: "a-1" is the identifier "a" followed by the number -1.
inline bool IsIdentifierChar(unsigned char c)
{
    return IsIdentifierStart(c) || IsDigit(c);
}
// "0" is part of a mask run but sets no bit, which lets "ColorMask 0" stand for an empty mask.
inline bool IsMaskChar(unsigned char c)
{
    switch (c)
    {
    case 'r':
    case 'g':
    case 'b':
    case 'a':
    case 'R':
    case 'G':
    case 'B':
    case 'A':
    case '0':
        return true;
    default:
        return false;
    }
}
// Case-insensitive: does text (with at least length bytes before the buffer's NULs) start with word?
bool MatchesLower(const char* text, const char* end, const char* word)
{
    // Only a prefix is compared, and word must be lower case already. A caller that needs a whole
    // word has to check the length itself, as ScanOne does for the directives.
    for (; *word != '\0'; ++word, ++text)
    {
        if (text >= end || Lower(static_cast<unsigned char>(*text)) != *word)
            return false;
    }
    return true;
}

// The state of the one scan in progress. Fields from buffer to allocated belong to a scan and are
// reset or freed around it; allocationLimit and errors carry over from one scan to the next.
struct Scanner
{
    char* buffer = nullptr; // the private copy, two NULs after the text
    // The next unread character, never beyond end during a scan. Outside a scan both are null, so
    // NextToken answers end of input.
    const char* pos = nullptr;
    const char* end = nullptr;
    int line = 1;
    LexState state = LexGeneral;
    // Written only by tokens that carry a value. Punctuation and the end of input leave the
    // previous token's value in place.
    ShaderTokenValue value = {};
    bool failed = false; // out of memory: only the end of input follows

    // Token texts: chunks that stay put until EndScan, so a text handed out stays valid while later
    // tokens are read. Each chunk starts with the link to the one before.
    char* chunk = nullptr;
    // Includes the link at the front of the chunk, so it is the offset at which the next text
    // goes.
    size_t chunkUsed = 0;
    size_t chunkSize = 0;

    // Total bytes obtained since BeginScan, compared with allocationLimit. It is not lowered when
    // blocks are freed.
    size_t allocated = 0;
    size_t allocationLimit = SIZE_MAX;

    // Not owned: the scanner never deletes it. When null, messages are dropped but scanning goes
    // on as usual.
    ShaderErrors* errors = nullptr;
};

Scanner gScanner;

void* ScannerAllocate(size_t size)
{
    Scanner& s = gScanner;
    // Subtracts instead of adding so that a huge size cannot wrap the sum, and the first test
    // keeps that subtraction from wrapping. With a limit of 100 and 60 already used, a request for
    // 50 fails because 60 > 50.
    if (size > s.allocationLimit || s.allocated > s.allocationLimit - size)
        return nullptr;
    void* block = AllocateAlignedWithLabel(size, kDefaultMemoryAlignment, kMemUtility,
                                           kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (block != nullptr)
        s.allocated += size;
    return block;
}

void FreeTextChunks()
{
    Scanner& s = gScanner;
    while (s.chunk != nullptr)
    {
        char* previous;
        // The link has to be read before its chunk is freed. The first chunk of a scan holds a
        // null link, which ends the loop.
        std::memcpy(&previous, s.chunk, sizeof(previous));
        HALVO_FREE(kMemUtility, s.chunk);
        s.chunk = previous;
    }
    s.chunkUsed = s.chunkSize = 0;
}

// The scan cannot go on: report once and answer only the end of input from here.
int FailOutOfMemory(const char* message)
{
    Scanner& s = gScanner;
    // The flag is cleared only by BeginScan, so a scan yields at most one out-of-memory message
    // however many allocations fail.
    if (!s.failed)
    {
        s.failed = true;
        ReportParseError(message);
    }
    s.pos = s.end;
    return TokEndOfInput;
}

// Copies a token text into the store; null when no memory could be had.
const char* StoreText(const char* text, size_t length)
{
    Scanner& s = gScanner;
    const size_t header = sizeof(char*);
    // The extra byte is for the closing NUL. When a text does not fit, the rest of the current
    // chunk is abandoned; chunks are never moved or grown, because callers hold pointers into
    // them.
    if (s.chunk == nullptr || s.chunkSize - s.chunkUsed < length + 1)
    {
        const size_t wanted = header + length + 1;
        // A sum smaller than one of its parts means that size_t overflowed.
        if (wanted < length)
            return nullptr;
        // A text too long for a standard chunk gets one of exactly its own size, which is then
        // full, so the next text starts another.
        const size_t size = wanted > kTextChunkSize ? wanted : kTextChunkSize;
        char* chunk = static_cast<char*>(ScannerAllocate(size));
        if (chunk == nullptr)
            return nullptr;
        // Links the new chunk to the previous one before s.chunk is replaced; otherwise the older
        // chunks could no longer be freed.
        std::memcpy(chunk, &s.chunk, sizeof(s.chunk));
        s.chunk = chunk;
        s.chunkSize = size;
        s.chunkUsed = header;
    }
    char* stored = s.chunk + s.chunkUsed;
    std::memcpy(stored, text, length);
    // Lets the text be read as a C string. A quoted string may itself contain NUL bytes, so the
    // stored length is the reliable measure.
    stored[length] = '\0';
    s.chunkUsed += length + 1;
    return stored;
}

// Program texts are long with short lines: eight bytes at a time beats a memchr call per line.
ptrdiff_t CountLineFeeds(const char* p, const char* end)
{
    const uint64_t kLineFeeds = 0x0a0a0a0a0a0a0a0aull;
    const uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
    ptrdiff_t count = 0;
    for (; end - p >= 8; p += 8)
    {
        uint64_t word;
        std::memcpy(&word, p, sizeof(word));
        // Turns line feed bytes into 0 and leaves others non-zero. A line feed then runs 0x00,
        // 0x7f after the addition, and 0x80 once inverted: one bit to count. An 'a' (0x61) becomes
        // 0x6b, the addition sets its top bit, and the inverted byte is 0.
        const uint64_t x = word ^ kLineFeeds;
        // The top bit of each byte that was a line feed (no carries cross bytes).
        const uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
        count += __builtin_popcountll(zero);
    }
    // The last bytes, at most seven, are counted singly so that nothing past end is read.
    for (; p < end; ++p)
        count += *p == '\n';
    return count;
}

// Callers move pos past the token before calling. On failure this sends pos to the end of the
// text, and a later move would undo that.
int TextToken(int token, const char* text, size_t length)
{
    Scanner& s = gScanner;
    const char* stored = StoreText(text, length);
    if (stored == nullptr)
        return FailOutOfMemory("out of dynamic memory in yy_get_next_buffer()");
    s.value.text = stored;
    s.value.length = length;
    return token;
}

// A #line directive may have put the counter near the top of its range: it stops there.
void AdvanceLines(ptrdiff_t count)
{
    // The room left is compared before adding, so the sum is never formed when it would overflow.
    // With the line at INT_MAX - 1, a count of 1 already gives INT_MAX.
    gScanner.line = count >= INT_MAX - gScanner.line ? INT_MAX : gScanner.line + static_cast<int>(count);
}

void AdvanceLine()
{
    AdvanceLines(1);
}

__attribute__((noinline)) const Keyword* FindAlphaSource(const char* p, const char* end)
{
    // No entry is a prefix of another, so the order of the rows does not matter.
    for (const Keyword& source : kAlphaSources)
        if (MatchesLower(p, end, source.word))
            return &source;
    return nullptr;
}

// "\r\n", "\n\r", "\r" and "\n" are one line break each.
inline void SkipLineBreak()
{
    Scanner& s = gScanner;
    const char* p = s.pos;
    // Two characters make one break only if they differ: "\r\n" is one, "\n\n" is two. Expects pos
    // to be on a break character.
    s.pos += (p + 1 < s.end && (p[1] == '\r' || p[1] == '\n') && p[1] != *p) ? 2 : 1;
    AdvanceLine();
}

// The longest one-word keyword of the state equal to the word at p, or null.
const Keyword* FindKeyword(LexState state, const char* p, size_t length)
{
    if (length == 0 || length > kMaxKeywordLength)
        return nullptr;
    const KeywordSlot* slots = GetKeywordIndex().slots[state];
    const uint32_t hash = HashLower(p, length);
    // Stopping at the first free slot is correct because entries are never removed, so a probe
    // chain has no gaps.
    for (uint32_t slot = hash % kKeywordSlots; slots[slot].keyword != nullptr;
         slot = (slot + 1) % kKeywordSlots)
    {
        const KeywordSlot& entry = slots[slot];
        // Equal hashes do not prove equal words, so the letters are still compared below.
        if (entry.hash != hash || entry.length != length)
            continue;
        size_t k = 0;
        while (k < length && entry.keyword->word[k] == Lower(static_cast<unsigned char>(p[k])))
            ++k;
        if (k == length)
            return entry.keyword;
    }
    return nullptr;
}

// Consumes the keyword and switches state at once, so the very next token is already read with the
// new state's table.
int KeywordToken(const Keyword& keyword, size_t length)
{
    Scanner& s = gScanner;
    s.pos += length;
    s.value.integer = keyword.value;
    if (keyword.nextState != kUnchanged)
        s.state = static_cast<LexState>(keyword.nextState);
    return keyword.token;
}

// Length of a number at p (0 when none): -?[0-9]+(\.[0-9]*)? or -?\.[0-9]+
size_t NumberLength(const char* p, const char* end)
{
    // The sign counts only when a number follows: "-.5" has length 3, while "-" alone gives 0 and
    // ends up as punctuation. "1." has length 2. In "1.2.3" the match stops after "1.2", and ".3"
    // becomes a number of its own.
    const char* q = p;
    if (q < end && *q == '-')
        ++q;
    if (q < end && IsDigit(*q))
    {
        while (q < end && IsDigit(*q))
            ++q;
        if (q < end && *q == '.')
        {
            ++q;
            while (q < end && IsDigit(*q))
                ++q;
        }
        return q - p;
    }
    if (q + 1 < end && *q == '.' && IsDigit(q[1]))
    {
        q += 2;
        while (q < end && IsDigit(*q))
            ++q;
        return q - p;
    }
    return 0;
}

size_t WordLength(const char* p, const char* end)
{
    // Testing p against end lets ScanPunctuation ask about the character after a "[" that is the
    // last one in the text.
    if (p >= end || !IsIdentifierStart(*p))
        return 0;
    const char* q = p + 1;
    while (q < end && IsIdentifierChar(*q))
        ++q;
    return q - p;
}

__attribute__((noinline)) int ReadLineDirective()
{
    Scanner& s = gScanner;
    unsigned long long value = 0;
    int digits = 0;
    while (s.pos < s.end)
    {
        const char c = *s.pos++;
        if (c == ' ' || c == '\t')
            continue;
        if (!IsDigit(c))
            break; // the first other character ends the directive and goes with it
        // Further digits are still consumed, so that they do not turn up as a number token
        // afterwards.
        if (digits < kMaxLineDigits)
        {
            ++digits;
            // Saturates: the counter is 32-bit and a long run of digits must not wrap it.
            if (value <= static_cast<unsigned long long>(INT_MAX))
                value = value * 10 + static_cast<unsigned>(c - '0');
        }
    }
    s.line = value > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(value);
    return -1;
}

// Passes the rest of the line to the error list as a warning or an error, without the "Parse
// error: " prefix, and lets the scan continue.
__attribute__((noinline)) int ReadMessageDirective(bool warning)
{
    Scanner& s = gScanner;
    // Taken before the line advances, so the message carries the line of the directive itself.
    const int line = s.line;
    while (s.pos < s.end && (*s.pos == ' ' || *s.pos == '\t'))
        ++s.pos;
    const char* start = s.pos;
    while (s.pos < s.end && *s.pos != '\r' && *s.pos != '\n')
        ++s.pos;
    // An empty message, or one that runs to the end of the text without a line break, counts as a
    // parse error and ends the scan.
    if (s.pos == s.end || s.pos == start)
    {
        ReportParseError(warning ? "#warning not terminated" : "#error not terminated");
        s.pos = s.end;
        return TokEndOfInput;
    }
    const std::string message(start, s.pos - start);
    ++s.pos;
    AdvanceLine();
    if (s.errors != nullptr)
        s.errors->Add(message, line, warning);
    return -1;
}

__attribute__((noinline)) int SkipBlockComment()
{
    Scanner& s = gScanner;
    const char* p = s.pos + 2;
    const char* end = s.end;
    int depth = 1;
    while (p < end)
    {
        const char c = *p;
        const char next = p + 1 < end ? p[1] : '\0';
        if (c == '/' && next == '*')
        {
            ++depth;
            p += 2;
        }
        else if (c == '*' && next == '/')
        {
            p += 2;
            if (--depth == 0)
            {
                s.pos = p;
                return -1;
            }
        }
        else if (c == '\r' && next == '\n')
        {
            // The pair is taken together so that it counts as one line.
            AdvanceLine();
            p += 2;
        }
        else
        {
            if (c == '\r' || c == '\n')
                AdvanceLine();
            ++p;
        }
    }
    // The counter has moved along with the text, so this is reported at the last line and not
    // where the comment opened.
    ReportParseError("Block comment not closed (EOF in comment)");
    s.pos = end;
    return TokEndOfInput;
}

// Stands in for ScanOne while the state is LexColorMaterial. It passes over text until one of the
// two modes appears, and both return to LexGeneral. If neither does, the rest of the input is
// consumed and the scan ends.
__attribute__((noinline)) int ScanColorMaterial()
{
    Scanner& s = gScanner;
    while (s.pos < s.end)
    {
        for (const Keyword& keyword : kColorMaterialKeywords)
        {
            if (MatchesLower(s.pos, s.end, keyword.word))
                return KeywordToken(keyword, std::strlen(keyword.word));
        }
        // Everything else goes one character at a time, line breaks uncounted.
        ++s.pos;
    }
    return TokEndOfInput;
}

int ScanPunctuation();

// One rule match from the current position: a token code, or -1 when the text matched was skipped.
int ScanOne()
{
    Scanner& s = gScanner;
    const char* p = s.pos;
    const char* end = s.end;
    // Reading here relies on pos being before end, which NextToken checks before each call.
    const unsigned char c = static_cast<unsigned char>(*p);

    // The longest match among the keywords of the state, a colour-mask run, a number and a word; of
    // equal lengths keywords come first, then the number, the directives and the identifier. Only
    // letters, digits, "_", "#", "-" and "." can begin one of them.
    if (!IsIdentifierStart(c) && !IsDigit(c) && c != '-' && c != '.')
        return ScanPunctuation();
    const size_t wordLength = WordLength(p, end);
    size_t maskLength = 0;
    if (s.state == LexColorMask)
    {
        // The run is measured in LexColorMask only; elsewhere maskLength stays 0 and cannot win.
        while (p + maskLength < end && IsMaskChar(p[maskLength]))
            ++maskLength;
    }
    const Keyword* keyword = nullptr;
    size_t keywordLength = 0;
    if (wordLength > 0 || IsDigit(c))
    {
        // The two-word sources: only a first word of their own followed by one space.
        if (s.state == LexTextureStage && (wordLength == 7 || wordLength == 8) && p + wordLength < end &&
            p[wordLength] == ' ')
        {
            keyword = FindAlphaSource(p, end);
            if (keyword != nullptr)
                keywordLength = std::strlen(keyword->word);
        }
        if (keyword == nullptr)
        {
            // The whole word is looked up, never a part of it. An identifier that merely starts
            // with a keyword would be the longer match anyway, so "passes" is not "pass".
            if (wordLength > 0)
                keywordLength = wordLength;
            else if (p + 1 < end && IsIdentifierChar(p[1]) && !IsDigit(p[1]))
                keywordLength = 2; // "2D", "3D": the only keywords that begin with a digit
            keyword = keywordLength > 0 ? FindKeyword(s.state, p, keywordLength) : nullptr;
            if (keyword == nullptr)
                keywordLength = 0;
        }
    }
    // Measured even when a keyword was found, because "2D" is also the number 2; the keyword wins
    // with length 2 against 1.
    const size_t numberLength = (IsDigit(c) || c == '-' || c == '.') ? NumberLength(p, end) : 0;

    const size_t best = std::max(std::max(keywordLength, maskLength), std::max(numberLength, wordLength));
    if (best > 0)
    {
        // keywordLength is non-zero only while keyword is set, and best is above 0, so the pointer
        // is valid here.
        if (keywordLength == best)
            return KeywordToken(*keyword, keywordLength);
        // Tested before the number, so "0" in this state is an empty mask and not a numeric token.
        // In "red" the run is just "r", shorter than the word, so it comes out as an identifier
        // and the state stays.
        if (maskLength == best)
        {
            // Bits are OR-ed, so order and repetition do not matter: "RGB" gives 8 + 4 + 2 = 14
            // and "RGBA" gives 15.
            int mask = 0;
            for (size_t i = 0; i < maskLength; ++i)
            {
                switch (Lower(static_cast<unsigned char>(p[i])))
                {
                case 'r':
                    mask |= 8;
                    break;
                case 'g':
                    mask |= 4;
                    break;
                case 'b':
                    mask |= 2;
                    break;
                case 'a':
                    mask |= 1;
                    break;
                default:
                    break;
                }
            }
            s.pos += maskLength;
            s.value.integer = mask;
            // The state covers one mask; what follows is read as general text.
            s.state = LexGeneral;
            return TokColorMask;
        }
        if (numberLength == best)
        {
            // The copy ends in NULs and the conversion stops where the rule did.
            s.value.number = SimpleStringToFloat(p);
            s.pos += numberLength;
            return TokNumber;
        }
        // An identifier, unless it is exactly one of the directive words.
        if (c == '#')
        {
            // The exact length is required because MatchesLower compares prefixes: "#lines"
            // remains an identifier.
            if (wordLength == 5 && MatchesLower(p, end, "#line"))
            {
                s.pos += 5;
                return ReadLineDirective();
            }
            if (wordLength == 8 && MatchesLower(p, end, "#warning"))
            {
                s.pos += 8;
                return ReadMessageDirective(true);
            }
            if (wordLength == 6 && MatchesLower(p, end, "#error"))
            {
                s.pos += 6;
                return ReadMessageDirective(false);
            }
        }
        s.pos += wordLength;
        return TextToken(TokIdentifier, p, wordLength);
    }
    return ScanPunctuation();
}

// The rules that begin with anything but a letter, digit, "_", "#", "-" or ".".
int ScanPunctuation()
{
    Scanner& s = gScanner;
    const char* p = s.pos;
    const char* end = s.end;
    const unsigned char c = static_cast<unsigned char>(*p);

    switch (c)
    {
    case '[':
    {
        const size_t nameLength = WordLength(p + 1, end);
        // The name must touch both brackets. With a blank inside, or without the closing bracket,
        // only "[" is returned and the rest is read as ordinary tokens.
        if (nameLength > 0 && p + 1 + nameLength < end && p[1 + nameLength] == ']')
        {
            s.pos += nameLength + 2;
            return TextToken(TokBracketName, p + 1, nameLength);
        }
        break;
    }
    case '"':
    {
        // There are no escapes: the next quote closes the string, even several lines further on.
        const char* q = static_cast<const char*>(std::memchr(p + 1, '"', end - (p + 1)));
        if (q == nullptr)
            break; // never closed: the quote alone
        // Lines are added before the token is returned, so CurrentLine then gives the line on
        // which the string ends.
        AdvanceLines(CountLineFeeds(p + 1, q));
        s.pos = q + 1;
        return TextToken(TokString, p + 1, q - p - 1);
    }
    case ' ':
    case '\t':
        while (s.pos < end && (*s.pos == ' ' || *s.pos == '\t'))
            ++s.pos;
        return -1;
    case '/':
        if (p + 1 < end && p[1] == '/')
        {
            const char* q = p + 2;
            while (q < end && *q != '\r' && *q != '\n')
                ++q;
            // Stops in front of the line break, so that the break is counted by the usual path.
            s.pos = q;
            return -1;
        }
        if (p + 1 < end && p[1] == '*')
            return SkipBlockComment();
        break;
    case '\r':
    case '\n':
        SkipLineBreak();
        return -1;
    case '}':
        // The first closing brace ends a texture stage or fog block; braces are not counted. A
        // "2D" property also enters LexTextureStage, and the brace that closes its {} brings it
        // back. The brace itself is still returned as a token.
        if (s.state == LexTextureStage || s.state == LexFog)
            s.state = LexGeneral;
        break;
    default:
        break;
    }
    s.pos += 1;
    // Other characters serve as their own token codes. c is unsigned, so byte 0xFF returns 255 and
    // not -1, which NextToken would take for skipped text.
    return c == 0 ? static_cast<int>(TokNulCharacter) : static_cast<int>(c);
}
} // namespace

void BeginScan(const char* text, size_t length)
{
    // Releases whatever an earlier scan still holds, so starting anew without calling EndScan does
    // not leak. Token texts from that scan become invalid.
    EndScan();
    Scanner& s = gScanner;
    s.line = 1;
    s.state = LexGeneral;
    s.value = ShaderTokenValue();
    s.failed = false;
    s.allocated = 0;
    // A null text is scanned as an empty one, whatever length was passed.
    if (text == nullptr)
        length = 0;
    // Room for the text and two NULs; the comparison keeps length + 2 from wrapping to a tiny
    // size.
    s.buffer = length <= SIZE_MAX - 2 ? static_cast<char*>(ScannerAllocate(length + 2)) : nullptr;
    if (s.buffer == nullptr)
    {
        s.pos = s.end = nullptr;
        FailOutOfMemory("out of dynamic memory in yy_scan_bytes()");
        return;
    }
    if (length > 0)
        std::memcpy(s.buffer, text, length);
    // The number conversion in ScanOne receives only a pointer, so the NULs are what stops it when
    // the text ends in a digit.
    s.buffer[length] = '\0';
    s.buffer[length + 1] = '\0';
    s.pos = s.buffer;
    s.end = s.buffer + length;
}

int NextToken()
{
    Scanner& s = gScanner;
    for (;;)
    {
        // Also covers a failed allocation and calls outside a scan, and can be repeated: the
        // answer remains end of input.
        if (s.pos >= s.end)
            return TokEndOfInput;
        // ScanColorMaterial steps over blanks and line breaks by its own rules, without counting
        // lines, so this shortcut must not take them first.
        if (s.state != LexColorMaterial)
        {
            // Blanks and line breaks between tokens, without a rule dispatch each.
            const char c = *s.pos;
            if (c == ' ' || c == '\t')
            {
                ++s.pos;
                continue;
            }
            if (c == '\r' || c == '\n')
            {
                SkipLineBreak();
                continue;
            }
        }
        const int token = s.state == LexColorMaterial ? ScanColorMaterial() : ScanOne();
        // A result of -1 means a comment or directive was consumed, so the loop goes on to the
        // next match.
        if (token >= 0)
            return token;
    }
}

// Refers to the scanner's own value, which the next token with a value overwrites. A caller that
// reads ahead should copy it; the text it points to lasts until EndScan.
const ShaderTokenValue& GetTokenValue()
{
    return gScanner.value;
}

void EndScan()
{
    Scanner& s = gScanner;
    // BeginScan calls EndScan even before any buffer exists, so a null pointer can arrive here.
    HALVO_FREE(kMemUtility, s.buffer);
    s.buffer = nullptr;
    s.pos = s.end = nullptr;
    FreeTextChunks();
    // Cleared because its text may point into the chunks just freed. Line and state keep their
    // last values and can still be queried.
    s.value = ShaderTokenValue();
}

// The line the scan has reached, not the line on which the last token began.
int CurrentLine()
{
    return gScanner.line;
}

LexState GetLexState()
{
    return gScanner.state;
}

// Takes effect from the next NextToken call. A token that has already been read is not scanned
// again.
void SetLexState(LexState state)
{
    gScanner.state = state;
}

// The pointer is kept across scans, so the object has to outlive its use here or be replaced, for
// example with null.
void SetCurrentShaderErrors(ShaderErrors* errors)
{
    gScanner.errors = errors;
}

ShaderErrors* GetCurrentShaderErrors()
{
    return gScanner.errors;
}

void ReportParseError(const char* message)
{
    // The final false marks an error as opposed to a warning, as in ReadMessageDirective.
    if (gScanner.errors != nullptr)
        gScanner.errors->Add(std::string("Parse error: ") + message, gScanner.line, false);
}

// Stays in force for later scans until it is set again. The limit covers the text copy and the
// token chunks together, each chunk counting at its full size.
void SetScannerAllocationLimitForTesting(size_t bytes)
{
    gScanner.allocationLimit = bytes;
}

const char* GetTokenName(int token)
{
    // The order must match the token enumeration from TokIdentifier on, because names are found by
    // offset. The assertion below checks only the number of entries, so two swapped names would go
    // unnoticed by it.
    static const char* const kNames[] = {"TokIdentifier",
                                         "TokString",
                                         "TokBracketName",
                                         "TokNumber",
                                         "TokOn",
                                         "TokOff",
                                         "TokCullMode",
                                         "TokBlendFactor",
                                         "TokBlendOp",
                                         "TokComparison",
                                         "TokColorMask",
                                         "TokTexGenMode",
                                         "TokBindTarget",
                                         "TokFogMode",
                                         "TokCombinerSource",
                                         "TokTextureDimension",
                                         "TokColorMaterialMode",
                                         "TokShader",
                                         "TokProperties",
                                         "TokRange",
                                         "TokSubShader",
                                         "TokCategory",
                                         "TokPass",
                                         "TokUsePass",
                                         "TokGrabPass",
                                         "TokFallback",
                                         "TokDependency",
                                         "TokTags",
                                         "TokName",
                                         "TokLOD",
                                         "TokProgram",
                                         "TokSubProgram",
                                         "TokCull",
                                         "TokZWrite",
                                         "TokAlphaToMask",
                                         "TokOffset",
                                         "TokSeparateSpecular",
                                         "TokLighting",
                                         "TokMaterial",
                                         "TokAmbient",
                                         "TokDiffuse",
                                         "TokSpecular",
                                         "TokEmission",
                                         "TokShininess",
                                         "TokBlend",
                                         "TokBlendOpCommand",
                                         "TokBindChannels",
                                         "TokColor",
                                         "TokZTest",
                                         "TokAlphaTest",
                                         "TokColorMaskCommand",
                                         "TokFog",
                                         "TokColorMaterial",
                                         "TokBind",
                                         "TokSetTexture",
                                         "TokFloat",
                                         "TokVector",
                                         "TokMatrix",
                                         "TokKeywords",
                                         "TokConstBuffer",
                                         "TokBindCB",
                                         "TokSetBuffer",
                                         "TokStageConstantColor",
                                         "TokCombine",
                                         "TokStageOne",
                                         "TokQuad",
                                         "TokDouble",
                                         "TokLerp",
                                         "TokDot3",
                                         "TokDot3RGBA",
                                         "TokLightmapMode",
                                         "TokTexGen",
                                         "TokMode",
                                         "TokDensity"};
    static_assert(sizeof(kNames) / sizeof(kNames[0]) == kShaderTokenEnd - TokIdentifier, "token names");
    // One small buffer per character code, so a returned name stays valid and two names can be
    // used in the same message.
    static char characters[256][4];
    if (token == TokEndOfInput)
        return "end of input";
    if (token == TokNulCharacter)
        return "NUL character";
    if (token > 0 && token < 256)
    {
        char* name = characters[token];
        name[0] = '\'';
        name[1] = static_cast<char>(token);
        name[2] = '\'';
        name[3] = '\0';
        return name;
    }
    if (token >= TokIdentifier && token < kShaderTokenEnd)
        return kNames[token - TokIdentifier];
    return "unknown token";
}
} // namespace Glazework
