#pragma once
// The two pass orders of the forward and vertex-lit loops over 8-byte (object index, pass word) records,
// the object's keys looked up through the index; earlier first. Each order is written once, as a list of
// keys: the comparison of records, the comparison of keyed copies (which read neither the object records
// nor the shader and material) and the words the radix sort packs all walk that list, so they cannot
// drift apart. Both loops sort through SortPasses. Inline so the sorts and their benchmark compare the
// same way.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/SubShader.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/IntroSort.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace forwardsort
{
inline InstanceID IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// An instance id biased so that unsigned order is signed order.
inline uint32_t OrderedID(const Object* object)
{
    return static_cast<uint32_t>(IDOf(object)) ^ 0x80000000u;
}

// A float's order as an unsigned number; both zeros are one value, as they compare equal.
inline uint32_t OrderedFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    if (bits == 0x80000000u)
        bits = 0;
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Whether two values of a key decide the order and, when they do, whether a goes first.
template <class T> inline bool DecideValues(T a, T b, bool& before)
{
    if (a == b)
        return false;
    before = a < b;
    return true;
}

// What sets one loop's order apart within the shared keys: its pass-word bits, whether static batches
// run descending and whether the shader is a key.
struct ForwardPassKeys
{
    typedef ForwardPassRecord Record;
    static const uint32_t kFirstBit = kForwardPassFirst;
    static const uint32_t kIndexMask = kForwardPassIndexMask;
    static const bool kStaticBatchDescending = true;
    static const bool kShaderKey = true;
};

// One pass with its object's keys copied in. Keys are biased so unsigned order is the order: `head` is the
// queue and the not-first bit, `keys0` lightmap, static batch and slot, `keys1` shader and material ids.
struct KeyedPass
{
    uint64_t keys0;
    uint64_t keys1;
    uint32_t head;
    uint32_t passWord;
    float sortDistance;
    int32_t objectIndex;
};

// The parts of the keys the comparison does not read straight from the pass: each an unsigned value of
// kBits bits whose order is the part's order (Of), and the decision between two records by it.
template <class Part> struct ValuePart
{
    template <class Keys>
    static bool DecideRecords(const typename Keys::Record& a, const RenderObjectRecord& ra,
                              const typename Keys::Record& b, const RenderObjectRecord& rb, bool& before)
    {
        return DecideValues(Part::template Of<Keys>(a, ra), Part::template Of<Keys>(b, rb), before);
    }
};

// An object's instance id; the same object needs no lookup.
template <class Part> struct IDPart
{
    template <class Keys>
    static bool DecideRecords(const typename Keys::Record& a, const RenderObjectRecord& ra,
                              const typename Keys::Record& b, const RenderObjectRecord& rb, bool& before)
    {
        if (Part::Held(ra) == Part::Held(rb))
            return false;
        return DecideValues(Part::template Of<Keys>(a, ra), Part::template Of<Keys>(b, rb), before);
    }
};
struct QueuePart : ValuePart<QueuePart>
{
    static const int kBits = 16;
    template <class Keys> static uint32_t Of(const typename Keys::Record&, const RenderObjectRecord& object)
    {
        return static_cast<uint32_t>(static_cast<uint16_t>(object.queueIndex)) ^ 0x8000u;
    }
};

// First passes before the others.
struct NotFirstPart : ValuePart<NotFirstPart>
{
    static const int kBits = 1;
    template <class Keys> static uint32_t Of(const typename Keys::Record& pass, const RenderObjectRecord&)
    {
        return (pass.passWord & Keys::kFirstBit) != 0 ? 0u : 1u;
    }
};

struct LightmapPart : ValuePart<LightmapPart>
{
    static const int kBits = 16;
    template <class Keys> static uint32_t Of(const typename Keys::Record&, const RenderObjectRecord& object)
    {
        return object.lightmapIndex;
    }
};

struct StaticBatchPart : ValuePart<StaticBatchPart>
{
    static const int kBits = 32;
    template <class Keys> static uint32_t Of(const typename Keys::Record&, const RenderObjectRecord& object)
    {
        const uint32_t batch = static_cast<uint32_t>(object.staticBatchIndex) ^ 0x80000000u;
        return Keys::kStaticBatchDescending ? ~batch : batch;
    }
};

// The material slot, of objects not statically batched only.
struct SlotPart : ValuePart<SlotPart>
{
    static const int kBits = 16;
    template <class Keys> static uint32_t Of(const typename Keys::Record&, const RenderObjectRecord& object)
    {
        return object.staticBatchIndex == 0 ? object.sourceMaterialIndex : 0u;
    }
};

// The shader, where the loop keys on it.
struct ShaderPart : IDPart<ShaderPart>
{
    static const int kBits = 32;
    static const Object* Held(const RenderObjectRecord& object) { return object.shader; }
    template <class Keys> static uint32_t Of(const typename Keys::Record&, const RenderObjectRecord& object)
    {
        return Keys::kShaderKey ? OrderedID(object.shader) : 0u;
    }
};

struct MaterialPart : IDPart<MaterialPart>
{
    static const int kBits = 32;
    static const Object* Held(const RenderObjectRecord& object) { return object.material; }
    template <class Keys> static uint32_t Of(const typename Keys::Record&, const RenderObjectRecord& object)
    {
        return OrderedID(object.material);
    }
};

// How parts pack into one member of the keyed copy, the first the most significant.
template <class Word, Word KeyedPass::*Member, class... Parts> struct Packing
{
    typedef Word WordType;
    static constexpr int kPartCount = sizeof...(Parts);
    static constexpr int kPartBits[kPartCount] = {Parts::kBits...};
    template <int I> using Part = typename std::tuple_element<I, std::tuple<Parts...>>::type;

    static constexpr int BitsOf(int first, int last)
    {
        int bits = 0;
        for (int i = first; i < last; ++i)
            bits += kPartBits[i];
        return bits;
    }
    static_assert(BitsOf(0, kPartCount) <= static_cast<int>(sizeof(Word) * 8), "the parts fit their member");

    static Word Get(const KeyedPass& keyed) { return keyed.*Member; }
    template <class Keys>
    static Word Pack(const typename Keys::Record& pass, const RenderObjectRecord& object)
    {
        Word value = 0;
        // A braced list runs its parts in order.
        const int steps[] = {(
            value = static_cast<Word>(value << Parts::kBits) | Parts::template Of<Keys>(pass, object), 0)...};
        (void)steps;
        return value;
    }
};

typedef Packing<uint32_t, &KeyedPass::head, QueuePart, NotFirstPart> HeadPacking;
typedef Packing<uint64_t, &KeyedPass::keys0, LightmapPart, StaticBatchPart, SlotPart> BatchingPacking;
typedef Packing<uint64_t, &KeyedPass::keys1, ShaderPart, MaterialPart> IdPacking;

// The keys of the orders. Each decides between two records with their objects (DecideRecords: false when
// they are equal in it), gives its value on a keyed copy (Keyed) and decides between two such values
// (Decide), and writes a value as kWordCount unsigned
// words, most significant first, whose unsigned order is its order (Words, for the radix sort).

// Parts First .. First + Count - 1 of a packing, compared part by part on records (stopping at the first
// that differs) and at once on keyed copies.
template <class P, int First, int Count> struct PackedKey
{
    typedef typename P::WordType Value;
    static const int kWordCount = Count;
    static constexpr int kShift = P::BitsOf(First + Count, P::kPartCount);
    static constexpr int kBits = P::BitsOf(First, First + Count);
    static constexpr Value kMask = ~static_cast<Value>(0) >> (static_cast<int>(sizeof(Value) * 8) - kBits);

    template <class Keys>
    static bool DecideRecords(const typename Keys::Record& a, const RenderObjectRecord& ra,
                              const typename Keys::Record& b, const RenderObjectRecord& rb, bool& before)
    {
        return DecideParts<Keys>(a, ra, b, rb, before, std::make_integer_sequence<int, Count>());
    }
    template <class Keys> static Value Keyed(const KeyedPass& keyed)
    {
        return (P::Get(keyed) >> kShift) & kMask;
    }
    static bool Decide(Value a, Value b, bool& before) { return DecideValues(a, b, before); }
    static void Words(Value value, uint32_t* out)
    {
        WordsOf(value, out, std::make_integer_sequence<int, Count>());
    }

private:
    template <class Keys, int... I>
    static bool DecideParts(const typename Keys::Record& a, const RenderObjectRecord& ra,
                            const typename Keys::Record& b, const RenderObjectRecord& rb, bool& before,
                            std::integer_sequence<int, I...>)
    {
        return (P::template Part<First + I>::template DecideRecords<Keys>(a, ra, b, rb, before) || ...);
    }
    template <int... I> static void WordsOf(Value value, uint32_t* out, std::integer_sequence<int, I...>)
    {
        const int steps[] = {
            (out[I] = static_cast<uint32_t>(value >> P::BitsOf(First + I + 1, First + Count)) &
                      PartMask(P::kPartBits[First + I]),
             0)...};
        (void)steps;
    }
    static uint32_t PartMask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }
};

typedef PackedKey<HeadPacking, 0, 2> QueueAndFirstKey;
typedef PackedKey<HeadPacking, 0, 1> QueueKey;
typedef PackedKey<HeadPacking, 1, 1> FirstKey;
// Lightmap, static batch and slot.
typedef PackedKey<BatchingPacking, 0, 3> BatchingKey;
typedef PackedKey<IdPacking, 0, 2> ShaderAndMaterialKey;

// A key read straight from the pass or its object: records compare by its value.
template <class Key> struct PlainKey
{
    template <class Keys>
    static bool DecideRecords(const typename Keys::Record& a, const RenderObjectRecord& ra,
                              const typename Keys::Record& b, const RenderObjectRecord& rb, bool& before)
    {
        return Key::Decide(Key::template Of<Keys>(a, ra), Key::template Of<Keys>(b, rb), before);
    }
};

struct PassIndexKey : PlainKey<PassIndexKey>
{
    typedef uint32_t Value;
    static const int kWordCount = 1;
    template <class Keys> static Value Of(const typename Keys::Record& pass, const RenderObjectRecord&)
    {
        return pass.passWord & Keys::kIndexMask;
    }
    template <class Keys> static Value Keyed(const KeyedPass& keyed)
    {
        return keyed.passWord & Keys::kIndexMask;
    }
    static bool Decide(Value a, Value b, bool& before) { return DecideValues(a, b, before); }
    static void Words(Value value, uint32_t* out) { out[0] = value; }
};

// The sort distance compared as a float, larger first (Descending) or smaller first: a distance that is not
// a number is neither before nor after any other, which no word order can stand for, so the radix sort
// leaves such passes to the comparison.
template <bool Descending> struct DistanceKey : PlainKey<DistanceKey<Descending>>
{
    typedef float Value;
    static const int kWordCount = 1;
    template <class Keys> static Value Of(const typename Keys::Record&, const RenderObjectRecord& object)
    {
        return object.sortDistance;
    }
    template <class Keys> static Value Keyed(const KeyedPass& keyed) { return keyed.sortDistance; }
    static bool Decide(Value a, Value b, bool& before)
    {
        if (a == b)
            return false;
        before = Descending ? a > b : a < b;
        return true;
    }
    static void Words(Value value, uint32_t* out)
    {
        out[0] = Descending ? ~OrderedFloat(value) : OrderedFloat(value);
    }
};

struct ObjectIndexKey : PlainKey<ObjectIndexKey>
{
    typedef int32_t Value;
    static const int kWordCount = 1;
    template <class Keys> static Value Of(const typename Keys::Record& pass, const RenderObjectRecord&)
    {
        return pass.objectIndex;
    }
    template <class Keys> static Value Keyed(const KeyedPass& keyed) { return keyed.objectIndex; }
    static bool Decide(Value a, Value b, bool& before) { return DecideValues(a, b, before); }
    static void Words(Value value, uint32_t* out) { out[0] = static_cast<uint32_t>(value) ^ 0x80000000u; }
};

// An order: its keys, most significant first. Comparisons stop at the first key that differs.
template <class... Fields> struct KeyOrder
{
    static const int kWordCount = (Fields::kWordCount + ...);

    template <class Keys>
    static bool LessRecords(const typename Keys::Record& a, const RenderObjectRecord& ra,
                            const typename Keys::Record& b, const RenderObjectRecord& rb)
    {
        bool before = false;
        (void)(Fields::template DecideRecords<Keys>(a, ra, b, rb, before) || ...);
        return before;
    }

    template <class Keys> static bool LessKeyed(const KeyedPass& a, const KeyedPass& b)
    {
        bool before = false;
        (void)(Fields::Decide(Fields::template Keyed<Keys>(a), Fields::template Keyed<Keys>(b), before) ||
               ...);
        return before;
    }

    template <class Keys> static void Words(const KeyedPass& keyed, uint32_t* out)
    {
        const int steps[] = {
            (Fields::Words(Fields::template Keyed<Keys>(keyed), out), out += Fields::kWordCount, 0)...};
        (void)steps;
    }
};

// Queue, first pass, lightmap, static batch, slot, shader, material, pass index, larger distance first,
// then the object index.
typedef KeyOrder<QueueAndFirstKey, BatchingKey, ShaderAndMaterialKey, PassIndexKey, DistanceKey<true>,
                 ObjectIndexKey>
    OpaqueOrder;
// Queue, smaller distance first, then as the opaque order without its distance.
typedef KeyOrder<QueueKey, DistanceKey<false>, FirstKey, BatchingKey, ShaderAndMaterialKey, PassIndexKey,
                 ObjectIndexKey>
    TransparentOrder;

template <class Keys>
inline KeyedPass MakeKeyedPass(const typename Keys::Record& pass, const RenderObjectRecord& object)
{
    KeyedPass keyed;
    keyed.head = HeadPacking::Pack<Keys>(pass, object);
    keyed.keys0 = BatchingPacking::Pack<Keys>(pass, object);
    keyed.keys1 = IdPacking::Pack<Keys>(pass, object);
    keyed.passWord = pass.passWord;
    keyed.sortDistance = object.sortDistance;
    keyed.objectIndex = pass.objectIndex;
    return keyed;
}

// Records compared through their objects.
template <class Order, class Keys> struct RecordLess
{
    const RenderObjectRecord* objects;
    bool operator()(const typename Keys::Record& a, const typename Keys::Record& b) const
    {
        return Order::template LessRecords<Keys>(a, objects[a.objectIndex], b, objects[b.objectIndex]);
    }
};

// Keyed copies compared: the same answer as RecordLess for every pair, so a sort makes the same moves.
template <class Order, class Keys> struct KeyedLess
{
    bool operator()(const KeyedPass& a, const KeyedPass& b) const
    {
        return Order::template LessKeyed<Keys>(a, b);
    }
};

// Sorts keyed copies of the passes, which compare without reaching into the object records, and writes the
// passes back in their order. KeyedLess answers as RecordLess does for every pair, so the introsort makes
// the same moves as on the records themselves: the order, ties included, is the records' sort's.
template <class Order, class Keys>
void SortKeyedCopies(typename Keys::Record* passes, size_t count, const RenderObjectRecord* objects)
{
    if (count < 2)
        return;
    dynamic_array<KeyedPass> keyed(kMemDynamicArrayTemp);
    keyed.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        keyed[i] = MakeKeyedPass<Keys>(passes[i], objects[passes[i].objectIndex]);
    IntroSort(keyed.data(), keyed.data() + count, KeyedLess<Order, Keys>());
    for (size_t i = 0; i < count; ++i)
    {
        passes[i].objectIndex = keyed[i].objectIndex;
        passes[i].passWord = keyed[i].passWord;
    }
}

// The radix sort of packed keys.
const int kSortFieldCount = OpaqueOrder::kWordCount;
static_assert(TransparentOrder::kWordCount == kSortFieldCount, "both orders pack as many words");

// The keys of one pass as unsigned numbers, most significant first, in the order the comparison reads
// them; the object index, last in both orders, is the last word. False for a distance that is not a
// number, which no key order can stand for.
template <class Order, class Keys>
inline bool GetSortFields(const typename Keys::Record& pass, const RenderObjectRecord& object,
                          uint32_t fields[kSortFieldCount])
{
    if (std::isnan(object.sortDistance))
        return false;
    Order::template Words<Keys>(MakeKeyedPass<Keys>(pass, object), fields);
    return true;
}

inline int BitWidth(uint32_t range)
{
    int width = 0;
    while (width < 32 && (range >> width) != 0)
        ++width;
    return width;
}

const int kDigitBits = 11;
const unsigned kDigitValues = 1u << kDigitBits;
const unsigned kDigitMask = kDigitValues - 1;

// A packed key of up to 64 bits, or up to 128.
struct NarrowEntry
{
    uint64_t low;
    uint32_t position;
    void Set(uint64_t l, uint64_t, uint32_t p)
    {
        low = l;
        position = p;
    }
    unsigned Digit(int shift) const { return static_cast<unsigned>((low >> shift) & kDigitMask); }
    bool SameKey(const NarrowEntry& other) const { return low == other.low; }
};

struct WideEntry
{
    uint64_t low;
    uint64_t high;
    uint32_t position;
    void Set(uint64_t l, uint64_t h, uint32_t p)
    {
        low = l;
        high = h;
        position = p;
    }
    unsigned Digit(int shift) const
    {
        if (shift >= 64)
            return static_cast<unsigned>((high >> (shift - 64)) & kDigitMask);
        if (shift + kDigitBits > 64)
            return static_cast<unsigned>(((low >> shift) | (high << (64 - shift))) & kDigitMask);
        return static_cast<unsigned>((low >> shift) & kDigitMask);
    }
    bool SameKey(const WideEntry& other) const { return low == other.low && high == other.high; }
};

// The keys that vary among the passes, each with the bits it keeps and where they go in the packed key
// (bit 0 of low, upwards; the high word continues at 64).
struct PackedFields
{
    int fields[kSortFieldCount];
    uint32_t masks[kSortFieldCount];
    int shifts[kSortFieldCount];
    int count;
    int totalBits;
};

template <class Entry, class Record>
bool RadixSortPacked(Record* passes, size_t count, const uint32_t* sortFields, const PackedFields& packing)
{
    dynamic_array<Entry> entries(kMemDynamicArrayTemp);
    dynamic_array<Entry> scratch(kMemDynamicArrayTemp);
    entries.resize_uninitialized(count);
    scratch.resize_uninitialized(count);
    const int digitCount = (packing.totalBits + kDigitBits - 1) / kDigitBits;
    // One histogram per digit, all counted in the same walk.
    dynamic_array<uint32_t> histograms(kMemDynamicArrayTemp);
    histograms.resize_initialized(static_cast<size_t>(digitCount) * kDigitValues, 0u);
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t* fields = sortFields + i * kSortFieldCount;
        uint64_t low = 0;
        uint64_t high = 0;
        for (int k = 0; k < packing.count; ++k)
        {
            const uint64_t value = fields[packing.fields[k]] & packing.masks[k];
            const int shift = packing.shifts[k];
            if (shift >= 64)
                high |= value << (shift - 64);
            else
            {
                low |= value << shift;
                if (shift > 32)
                    high |= value >> (64 - shift);
            }
        }
        Entry& entry = entries[i];
        entry.Set(low, high, static_cast<uint32_t>(i));
        for (int d = 0; d < digitCount; ++d)
            ++histograms[static_cast<size_t>(d) * kDigitValues + entry.Digit(d * kDigitBits)];
    }

    Entry* from = entries.data();
    Entry* to = scratch.data();
    for (int d = 0; d < digitCount; ++d)
    {
        uint32_t* histogram = &histograms[static_cast<size_t>(d) * kDigitValues];
        const int shift = d * kDigitBits;
        // A digit all keys share moves nothing.
        if (histogram[from[0].Digit(shift)] == count)
            continue;
        uint32_t offset = 0;
        for (unsigned b = 0; b < kDigitValues; ++b)
        {
            const uint32_t n = histogram[b];
            histogram[b] = offset;
            offset += n;
        }
        for (size_t i = 0; i < count; ++i)
            to[histogram[from[i].Digit(shift)]++] = from[i];
        std::swap(from, to);
    }
    // Passes equal in every key have no order of their own: leave them to the introsort.
    for (size_t i = 1; i < count; ++i)
        if (from[i].SameKey(from[i - 1]) &&
            passes[from[i].position].objectIndex == passes[from[i - 1].position].objectIndex)
            return false;

    dynamic_array<Record> original(kMemDynamicArrayTemp);
    original.assign(passes, passes + count);
    for (size_t i = 0; i < count; ++i)
        passes[i] = original[from[i].position];
    return true;
}

// When every key of every pass, packed to the bits its spread needs, fits in 128 bits and no two passes
// compare equal, the order is the only one the comparison allows: a radix sort of the packed keys finds
// it without the comparison's branches. False (passes untouched) otherwise.
template <class Order, class Keys>
bool RadixSortPasses(typename Keys::Record* passes, size_t count, const RenderObjectRecord* objects)
{
    // The keys are read once, here, and packed from this copy. A key's bits above the highest one that
    // differs among the passes are the same in all of them and take no part in the order.
    dynamic_array<uint32_t> sortFields(kMemDynamicArrayTemp);
    sortFields.resize_uninitialized(count * kSortFieldCount);
    uint32_t* first = sortFields.data();
    if (!GetSortFields<Order, Keys>(passes[0], objects[passes[0].objectIndex], first))
        return false;
    uint32_t varying[kSortFieldCount] = {};
    bool objectsAscending = true;
    for (size_t i = 1; i < count; ++i)
    {
        uint32_t* fields = first + i * kSortFieldCount;
        if (!GetSortFields<Order, Keys>(passes[i], objects[passes[i].objectIndex], fields))
            return false;
        if (passes[i].objectIndex < passes[i - 1].objectIndex)
            objectsAscending = false;
        for (int f = 0; f < kSortFieldCount; ++f)
            varying[f] |= fields[f] ^ first[f];
    }
    // The object index is the last key: passes given in its order keep it through the stable sort
    // without spending bits on it.
    if (objectsAscending)
        varying[kSortFieldCount - 1] = 0;
    // The most significant key takes the highest bits: place the keys from the last one up.
    PackedFields packing;
    packing.count = 0;
    packing.totalBits = 0;
    for (int f = kSortFieldCount - 1; f >= 0; --f)
    {
        const int width = BitWidth(varying[f]);
        if (width == 0)
            continue;
        packing.fields[packing.count] = f;
        packing.masks[packing.count] = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
        packing.shifts[packing.count] = packing.totalBits;
        ++packing.count;
        packing.totalBits += width;
    }
    if (packing.totalBits <= 64)
        return RadixSortPacked<NarrowEntry>(passes, count, sortFields.data(), packing);
    if (packing.totalBits <= 128)
        return RadixSortPacked<WideEntry>(passes, count, sortFields.data(), packing);
    return false;
}

// Sorts passes in an order: by the radix sort where the keys allow it, else as keyed copies.
template <class Order, class Keys>
void SortPasses(typename Keys::Record* passes, size_t count, const RenderObjectRecord* objects)
{
    if (count < 2 || RadixSortPasses<Order, Keys>(passes, count, objects))
        return;
    SortKeyedCopies<Order, Keys>(passes, count, objects);
}

// Whether depth alone decides what the pass shows: colour opaque (no blend, every channel, no alpha test),
// depth written and tested Less. Among such passes the first drawn at a depth wins, which is the last of
// back to front, so their run can be drawn nearest first and each hidden fragment is rejected before it is
// shaded.
inline bool IsDepthResolvedPass(const Pass* pass)
{
    if (pass == nullptr)
        return false;
    const ShaderState& state = pass->GetState();
    if (state.blendState == nullptr || state.depthState == nullptr || state.alphaToMask)
        return false;
    const GfxBlendState& blend = state.blendState->sourceState;
    const GfxDepthState& depth = state.depthState->sourceState;
    return blend.srcBlend == kBlendOne && blend.dstBlend == kBlendZero && blend.srcBlendAlpha == kBlendOne &&
           blend.dstBlendAlpha == kBlendZero && blend.renderTargetWriteMask == kColorWriteAll &&
           (blend.alphaTest == kFuncDisabled || blend.alphaTest == kFuncAlways) && depth.depthWrite != 0 &&
           depth.depthFunc == kFuncLess;
}

// The pass a record draws: its object's shader, sub shader and pass index; null for a multi-pass shader's
// record (its passes go in order per object) or one that cannot be found.
template <class Record>
inline const Pass* RecordPass(const Record& record, const RenderObjectRecord& object, int subShaderIndex,
                              uint32_t multipleBit)
{
    if ((record.passWord & multipleBit) != 0 || object.shader == nullptr || subShaderIndex < 0)
        return nullptr;
    IntShader* shader = object.shader->GetParsedShader();
    if (shader == nullptr || subShaderIndex >= shader->GetSubShaderCount())
        return nullptr;
    const SubShader& sub = shader->GetSubShader(subShaderIndex);
    const int index = record.GetPassIndex();
    return index >= 0 && index < sub.GetTotalPassCount() ? sub.GetPass(index) : nullptr;
}

// In a back-to-front list, reverses every run of neighbouring records of one queue whose passes depth alone
// resolves (passOf answers a record's pass): the same pixels, nearest first.
template <class Record, class PassOf>
void ReverseDepthResolvedRuns(Record* passes, size_t count, const RenderObjectRecord* objects, PassOf passOf)
{
    size_t start = 0;
    while (start < count)
    {
        if (!IsDepthResolvedPass(passOf(passes[start])))
        {
            ++start;
            continue;
        }
        const int queue = objects[static_cast<size_t>(passes[start].objectIndex)].queueIndex;
        size_t end = start + 1;
        while (end < count && objects[static_cast<size_t>(passes[end].objectIndex)].queueIndex == queue &&
               IsDepthResolvedPass(passOf(passes[end])))
            ++end;
        for (size_t a = start, b = end - 1; a < b; ++a, --b)
            std::swap(passes[a], passes[b]);
        start = end;
    }
}

// The render loops' form: each record's pass found through its object's sub shader.
template <class Record>
void ReverseDepthResolvedRecordRuns(Record* passes, size_t count, const RenderObjectRecord* objects,
                                    const ForwardObjectData* objectData, uint32_t multipleBit)
{
    const auto passOf = [&](const Record& record)
    {
        const size_t index = static_cast<size_t>(record.objectIndex);
        return RecordPass(record, objects[index], objectData[index].subShaderIndex, multipleBit);
    };
    ReverseDepthResolvedRuns(passes, count, objects, passOf);
}

template <class Keys> using OpaqueLess = RecordLess<OpaqueOrder, Keys>;
template <class Keys> using TransparentLess = RecordLess<TransparentOrder, Keys>;

typedef OpaqueLess<ForwardPassKeys> OpaquePassLess;
typedef TransparentLess<ForwardPassKeys> TransparentPassLess;
typedef KeyedLess<OpaqueOrder, ForwardPassKeys> KeyedOpaqueLess;
typedef KeyedLess<TransparentOrder, ForwardPassKeys> KeyedTransparentLess;
} // namespace forwardsort
