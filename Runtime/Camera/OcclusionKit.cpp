/*
 * Validates, copies and reads occlusion tomes, and turns a view cell's bit set into a list of
 * object indices. Loading checks the whole block once; the later readers compute word offsets from
 * its header counts and rely on that check. A query is tied to one tome and holds only a pointer
 * to it, so the tome must outlive the query. Running a query also stores the camera's planes in
 * the caller's results buffer, which the box test reads afterwards. The base class at the end
 * gives neutral answers, and the installed kit pointer decides which kit callers get.
 */
#include "Runtime/Camera/OcclusionKit.h"

#include <cstring>
#include <unordered_set>

#include "PlatformDependent/CommonWebPlugin/CRC32.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/OcclusionTomeFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/Intersection.h"

namespace
{
TomeOcclusionKit gTomeKit;
// Null means that the built-in kit answers.
OcclusionKit* gKit = nullptr;

uint32_t ReadWord(const uint8_t* bytes, size_t word)
{
    // Stored little-endian, the byte order of every platform this engine runs on.
    uint32_t value;
    // Copying the four bytes keeps the read valid at any address, since the input to the
    // validation comes with no alignment promise.
    std::memcpy(&value, bytes + word * 4, sizeof(value));
    return value;
}

enum HeaderWord
{
    kWordMagic = 0,
    kWordVersion = 1,
    kWordObjects = 2,
    kWordViewCells = 3,
    kWordGates = 4
};

const uint8_t* Bytes(const OcclusionTome* tome)
{
    return reinterpret_cast<const uint8_t*>(tome);
}

// A null tome reads as 0 for each word, so the count getters need no null test of their own.
uint32_t Header(const OcclusionTome* tome, HeaderWord word)
{
    return tome != nullptr ? ReadWord(Bytes(tome), word) : 0;
}

// What a query keeps: the frustum it was run with, which the box test reads back.
struct TomeResults
{
    // Only the first planeCount entries of the array are filled.
    int32_t planeCount;
    Plane planes[CullingParameters::kMaxPlanes];
};

struct TomeQuery
{
    const OcclusionTome* tome;
    // Borrowed from the caller; destroying the query does not free it.
    uint8_t* gateStates;
};
} // namespace

namespace OcclusionTomeFormat
{
size_t GetTomeByteSize(uint32_t objectCount, uint32_t viewCellCount)
{
    if (objectCount > kMaxObjects || viewCellCount > kMaxViewCells)
        return 0;
    // The final 1 is the checksum word. For 40 objects and 3 view cells a set takes 2 words, so
    // the tome has 5 + 40 + 6 + 1 = 52 words, or 208 bytes.
    return 4 * (kHeaderWords + objectCount + static_cast<size_t>(viewCellCount) * WordsPerSet(objectCount) + 1);
}

uint32_t ComputeCRC(const uint8_t* bytes, size_t count)
{
    return CRC32Final(CRC32Update(kCRC32Initial, bytes, count));
}

// The order of the checks matters: each one makes the reads of the next ones valid, from the
// length to the header, the exact size, the checksum and then the contents. The reason is written
// only on failure, so a caller's string is left alone on success.
bool Validate(const uint8_t* bytes, size_t count, std::string* why)
{
    auto refuse = [why](const char* reason)
    {
        if (why != nullptr)
            *why = reason;
        return false;
    };
    if (bytes == nullptr || count == 0)
        return refuse("no bytes");
    // The smallest tome is the header and the checksum, 6 words or 24 bytes.
    if (count < 4 * (kHeaderWords + 1))
        return refuse("shorter than its header");
    if (count % 4 != 0)
        return refuse("not a whole number of words");
    if (ReadWord(bytes, kWordMagic) != kMagic)
        return refuse("wrong magic word");
    if (ReadWord(bytes, kWordVersion) != kVersion)
        return refuse("unknown version");
    const uint32_t objects = ReadWord(bytes, kWordObjects);
    const uint32_t cells = ReadWord(bytes, kWordViewCells);
    // Testing the limits here means the size computed next cannot be the 0 that stands for a count
    // past its limit.
    if (objects > kMaxObjects || cells > kMaxViewCells || ReadWord(bytes, kWordGates) > kMaxGates)
        return refuse("a count past its limit");
    const size_t expected = GetTomeByteSize(objects, cells);
    if (count < expected)
        return refuse("truncated");
    if (count > expected)
        return refuse("bytes after its end");
    // The checksum is the last word and covers everything before it: with 208 bytes it is word 51,
    // over the first 204 bytes.
    const size_t crcWord = count / 4 - 1;
    if (ComputeCRC(bytes, crcWord * 4) != ReadWord(bytes, crcWord))
        return refuse("checksum mismatch");
    std::unordered_set<uint32_t> seen;
    seen.reserve(objects);
    for (uint32_t i = 0; i < objects; ++i)
    {
        const uint32_t id = ReadWord(bytes, kHeaderWords + i);
        // Ids are handed out as int with -1 for no object, so one with the top bit set would come
        // back negative.
        if (id > 0x7FFFFFFFu)
            return refuse("a negative user id");
        if (!seen.insert(id).second)
            return refuse("a duplicate user id");
    }
    const size_t words = WordsPerSet(objects);
    // Masks the bits of a set's last word that stand for no object. With 40 objects, 40 % 32 is 8
    // and the mask is 0xFFFFFF00; with a multiple of 32 there are none and the loop is skipped. A
    // stray bit would make a query emit an index past the object count and overrun an index list
    // sized for it.
    const uint32_t spare = objects % 32 != 0 ? ~((1u << (objects % 32)) - 1) : 0;
    for (uint32_t c = 0; c < cells && spare != 0; ++c)
    {
        // For 40 objects the sets start at word 45, so set 1 is words 47 and 48 and this gives 45
        // + 2 + 2 - 1 = 48.
        const size_t last = kHeaderWords + objects + c * words + words - 1;
        if ((ReadWord(bytes, last) & spare) != 0)
            return refuse("an object index out of range");
    }
    return true;
}
} // namespace OcclusionTomeFormat

OcclusionTome* TomeOcclusionKit::LoadTome(const uint8_t* bytes, size_t count)
{
    if (bytes == nullptr || count == 0)
        return nullptr;
    std::string why;
    if (!OcclusionTomeFormat::Validate(bytes, count, &why))
    {
        ErrorString("Occlusion data is not a valid tome (" + why + "); culling without occlusion");
        return nullptr;
    }
    void* block = HALVO_MALLOC_ALIGNED(kMemRenderer, count, 16);
    if (block == nullptr)
        return nullptr;
    // The tome is a copy, so the caller may drop its bytes after loading; the block goes back
    // through ReleaseTome.
    std::memcpy(block, bytes, count);
    return static_cast<OcclusionTome*>(block);
}

size_t TomeOcclusionKit::GetTomeSize(const OcclusionTome* tome) const
{
    if (tome == nullptr)
        return 0;
    // Recomputed from the header instead of stored; it equals the loaded byte count because
    // validation demands an exact match.
    return OcclusionTomeFormat::GetTomeByteSize(Header(tome, kWordObjects), Header(tome, kWordViewCells));
}

void TomeOcclusionKit::ReleaseTome(OcclusionTome* tome)
{
    if (tome != nullptr)
        HALVO_FREE(kMemRenderer, tome);
}

int TomeOcclusionKit::GetObjectCount(const OcclusionTome* tome) const
{
    return static_cast<int>(Header(tome, kWordObjects));
}

int TomeOcclusionKit::GetObjectUserID(const OcclusionTome* tome, int index) const
{
    if (tome == nullptr || index < 0 || index >= GetObjectCount(tome))
        return -1;
    return static_cast<int>(ReadWord(Bytes(tome), OcclusionTomeFormat::kHeaderWords + static_cast<size_t>(index)));
}

int TomeOcclusionKit::GetViewCellCount(const OcclusionTome* tome) const
{
    return static_cast<int>(Header(tome, kWordViewCells));
}

bool TomeOcclusionKit::HasGates(const OcclusionTome* tome) const
{
    return Header(tome, kWordGates) != 0;
}

size_t TomeOcclusionKit::GetPortalStateSize(const OcclusionTome* tome) const
{
    return Header(tome, kWordGates);
}

size_t TomeOcclusionKit::GetResultsSize(const OcclusionTome* tome) const
{
    return tome != nullptr ? sizeof(TomeResults) : 0;
}

OcclusionQuery* TomeOcclusionKit::CreateQuery(const OcclusionTome* tome)
{
    if (tome == nullptr)
        return nullptr;
    TomeQuery* query = HALVO_NEW(TomeQuery, kMemRenderer)();
    query->tome = tome;
    query->gateStates = nullptr;
    return reinterpret_cast<OcclusionQuery*>(query);
}

void TomeOcclusionKit::DestroyQuery(OcclusionQuery* query)
{
    if (query != nullptr)
        HALVO_DELETE(reinterpret_cast<TomeQuery*>(query), kMemRenderer);
}

void TomeOcclusionKit::SetPortalStates(OcclusionQuery* query, uint8_t* states)
{
    // Gates only carry their states here: every set already holds what any gate lets through.
    if (query != nullptr)
        reinterpret_cast<TomeQuery*>(query)->gateStates = states;
}

// The index list needs room for the tome's full object count, as a cell may see every object. The
// planes are saved before the query is checked, so the box test works even when no list can be
// made.
bool TomeOcclusionKit::QueryVisibleObjects(OcclusionQuery* query, const CullingParameters& parameters,
                                           int viewCell, void* results, int* indices, size_t& count)
{
    count = 0;
    if (results != nullptr)
    {
        TomeResults& frustum = *static_cast<TomeResults*>(results);
        // Clamped to the range 0 to kMaxPlanes, because the planes are copied into an array of
        // that fixed size.
        const int planes = parameters.cullPlaneCount < 0 ? 0
                           : parameters.cullPlaneCount > CullingParameters::kMaxPlanes
                               ? static_cast<int>(CullingParameters::kMaxPlanes)
                               : parameters.cullPlaneCount;
        frustum.planeCount = planes;
        for (int i = 0; i < planes; ++i)
            frustum.planes[i] = parameters.cullPlanes[i];
    }
    if (query == nullptr || indices == nullptr)
        return false;
    const OcclusionTome* tome = reinterpret_cast<TomeQuery*>(query)->tome;
    const uint32_t objects = Header(tome, kWordObjects);
    const uint32_t cells = Header(tome, kWordViewCells);
    if (viewCell < 0 || static_cast<uint32_t>(viewCell) >= cells)
    {
        // A camera outside every view cell has nothing to rule out.
        for (uint32_t i = 0; i < objects; ++i)
            indices[count++] = static_cast<int>(i);
        return false;
    }
    const size_t words = OcclusionTomeFormat::WordsPerSet(objects);
    // Skips the header, the ids and the sets of earlier cells: for cell 2 with 40 objects, 5 + 40
    // + 4 = 49.
    const size_t first = OcclusionTomeFormat::kHeaderWords + objects + static_cast<size_t>(viewCell) * words;
    for (size_t w = 0; w < words; ++w)
    {
        uint32_t bits = ReadWord(Bytes(tome), first + w);
        // Each round takes the lowest set bit and clears it, so indices come out in ascending
        // order. If word 1 holds binary 10010, bits 1 and 4 give the indices 33 and 36.
        while (bits != 0)
        {
            const int bit = __builtin_ctz(bits);
            bits &= bits - 1;
            indices[count++] = static_cast<int>(w * 32 + static_cast<size_t>(bit));
        }
    }
    return false;
}

bool TomeOcclusionKit::IsBoxVisible(const void* results, const AABB& box) const
{
    // Without results nothing can be ruled out, so the box counts as visible.
    if (results == nullptr)
        return true;
    const TomeResults& frustum = *static_cast<const TomeResults*>(results);
    return IntersectAABBPlanes(box, frustum.planes, frustum.planeCount);
}

OcclusionTome* OcclusionKit::LoadTome(const uint8_t*, size_t)
{
    return nullptr;
}

size_t OcclusionKit::GetTomeSize(const OcclusionTome*) const
{
    return 0;
}

void OcclusionKit::ReleaseTome(OcclusionTome*) {}

int OcclusionKit::GetObjectCount(const OcclusionTome*) const
{
    return 0;
}

int OcclusionKit::GetObjectUserID(const OcclusionTome*, int) const
{
    return -1;
}

bool OcclusionKit::HasGates(const OcclusionTome*) const
{
    return false;
}

size_t OcclusionKit::GetPortalStateSize(const OcclusionTome*) const
{
    return 0;
}

size_t OcclusionKit::GetResultsSize(const OcclusionTome*) const
{
    return 0;
}

OcclusionQuery* OcclusionKit::CreateQuery(const OcclusionTome*)
{
    return nullptr;
}

void OcclusionKit::DestroyQuery(OcclusionQuery*) {}

void OcclusionKit::SetPortalStates(OcclusionQuery*, uint8_t*) {}

bool OcclusionKit::QueryVisibleObjects(OcclusionQuery*, const CullingParameters&, int, void*, int*, size_t& count)
{
    // The count is reset even though nothing is listed, so the caller never reads a stale one.
    count = 0;
    return false;
}

bool OcclusionKit::IsBoxVisible(const void*, const AABB&) const
{
    // The neutral answer is visible: a kit without data must not hide anything.
    return true;
}

OcclusionKit& GetOcclusionKit()
{
    return gKit != nullptr ? *gKit : gTomeKit;
}

// Tomes and queries are understood only by the kit that made them, so they should be released
// before another kit is installed.
void SetOcclusionKit(OcclusionKit* kit)
{
    gKit = kit;
}
