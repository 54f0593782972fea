/*
 * Creates, copies and mixes sets of typed values whose layout is described by a separate constant.
 * A value's position in the constant selects its weight, mask and mark, while its m_Index selects
 * the element in the array of its type, and the two numbers must not be confused. Values are
 * matched between different layouts by id through a linear search, and adding, blending and
 * summing change floats only. Apart from that, a table of plug names and their CRC-32 ids is
 * filled once and then read by index.
 */
#include "Runtime/tesmir/ValueArray.h"

#include <cstring>
#include <mutex>

#include <zlib.h>

namespace tesmir
{
uint32_t CountValues(const ValueArrayConstant& constant, uint32_t type)
{
    uint32_t count = 0;
    const ValueConstant* values = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
        if (values[i].m_Type == type)
            ++count;
    return count;
}

bool IndicesInRange(const ValueArrayConstant& constant)
{
    // The type number indexes this table, so the order follows ValueType and slot 2 is a filler.
    const uint32_t counts[5] = {CountValues(constant, kVectorType), CountValues(constant, kFloatType), 0,
                                CountValues(constant, kIntType), CountValues(constant, kBoolType)};
    const ValueConstant* values = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        const uint32_t type = values[i].m_Type;
        // Types without storage pass unchecked. Two floats with indices 0 and 2 fail, as 2 is not
        // below the count of 2; two floats sharing index 0 pass.
        if (type < 5 && type != 2 && values[i].m_Index >= counts[type])
            return false;
    }
    return true;
}

// Returns null only if the record itself cannot be allocated; when an array fails, the caller
// still gets a record in which that type is empty.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    ValueArray* values = memory::Construct<ValueArray>(allocator, 4);
    if (values == nullptr)
        return nullptr;
    // Each array is sized by how many values have the type, not by the highest index, so the
    // constant should have passed IndicesInRange before its indices are used here.
    values->m_BoolCount = CountValues(constant, kBoolType);
    values->m_IntCount = CountValues(constant, kIntType);
    values->m_FloatCount = CountValues(constant, kFloatType);
    values->m_VectorCount = CountValues(constant, kVectorType);
    uint8_t* bools = memory::AllocateArray<uint8_t>(allocator, values->m_BoolCount, 1);
    int32_t* ints = memory::AllocateArray<int32_t>(allocator, values->m_IntCount, 4);
    float* floats = memory::AllocateArray<float>(allocator, values->m_FloatCount, 4);
    float4* vectors = memory::AllocateArray<float4>(allocator, values->m_VectorCount, 16);
    // A failed array leaves its count at 0, so nothing indexes memory that is not there.
    values->m_BoolCount = bools != nullptr ? values->m_BoolCount : 0;
    // A type with no values also arrives here with a null array, because AllocateArray returns
    // null for 0 elements.
    values->m_IntCount = ints != nullptr ? values->m_IntCount : 0;
    values->m_FloatCount = floats != nullptr ? values->m_FloatCount : 0;
    values->m_VectorCount = vectors != nullptr ? values->m_VectorCount : 0;
    values->m_BoolValues.Set(bools);
    values->m_IntValues.Set(ints);
    values->m_FloatValues.Set(floats);
    values->m_VectorValues.Set(vectors);
    if (bools != nullptr)
        std::memset(bools, 0, values->m_BoolCount);
    if (ints != nullptr)
        std::memset(ints, 0, values->m_IntCount * sizeof(int32_t));
    if (floats != nullptr)
        std::memset(floats, 0, values->m_FloatCount * sizeof(float));
    for (uint32_t i = 0; i < values->m_VectorCount; ++i)
        vectors[i] = float4();
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    // The array pointers are read out of the record, so the record has to go last.
    memory::Free(allocator, values->m_BoolValues.Get());
    memory::Free(allocator, values->m_IntValues.Get());
    memory::Free(allocator, values->m_FloatValues.Get());
    memory::Free(allocator, values->m_VectorValues.Get());
    allocator.Deallocate(values);
}

namespace
{
// Copies the elements both arrays have: from 5 to 3 the first 3 are copied, from 3 to 5 the last 2
// destination elements keep their values. If either count is 0, neither pointer is read.
template <class T>
void CopyPrefix(T* destination, uint32_t destinationCount, const T* source, uint32_t sourceCount)
{
    const uint32_t n = destinationCount < sourceCount ? destinationCount : sourceCount;
    for (uint32_t i = 0; i < n; ++i)
        destination[i] = source[i];
}
} // namespace

// Matches elements by storage position without looking at ids, so the values keep their meaning
// only between arrays of the same layout; ValueArrayCopyById handles differing ones.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination)
{
    CopyPrefix(destination.m_BoolValues.Get(), destination.m_BoolCount, source.m_BoolValues.Get(),
               source.m_BoolCount);
    CopyPrefix(destination.m_IntValues.Get(), destination.m_IntCount, source.m_IntValues.Get(),
               source.m_IntCount);
    CopyPrefix(destination.m_FloatValues.Get(), destination.m_FloatCount, source.m_FloatValues.Get(),
               source.m_FloatCount);
    CopyPrefix(destination.m_VectorValues.Get(), destination.m_VectorCount, source.m_VectorValues.Get(),
               source.m_VectorCount);
}

void ValueArrayCopyById(const ValueArrayConstant* sourceConstant, const ValueArray& source,
                        const int32_t* list, uint32_t count, const ValueArrayConstant* destinationConstant,
                        ValueArray& destination, float* marks)
{
    // Clearing comes before the early return, so marks end up all 0 even when there is no source
    // constant.
    if (marks != nullptr && destinationConstant != nullptr)
        for (uint32_t i = 0; i < destinationConstant->m_Count; ++i)
            marks[i] = 0.0f;
    if (sourceConstant == nullptr || destinationConstant == nullptr)
        return;
    const ValueConstant* sourceValues = sourceConstant->m_ValueArray.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        // A negative list entry becomes a huge unsigned number and is dropped by the range test
        // below, as is a position past the end when there is no list.
        const uint32_t a = list != nullptr ? static_cast<uint32_t>(list[i]) : i;
        if (a >= sourceConstant->m_Count)
            continue;
        const ValueConstant& from = sourceValues[a];
        // d is a position in the destination constant and also the index into marks; the element
        // written is chosen by to.m_Index.
        const int32_t d = FindValueIndex(destinationConstant, from.m_ID);
        if (d < 0)
            continue;
        const ValueConstant& to = destinationConstant->m_ValueArray.Get()[d];
        // An id found with another type is neither copied nor marked.
        if (to.m_Type != from.m_Type)
            continue;
        switch (from.m_Type)
        {
        case kVectorType:
            destination.m_VectorValues[to.m_Index] = source.m_VectorValues[from.m_Index];
            break;
        case kFloatType:
            destination.m_FloatValues[to.m_Index] = source.m_FloatValues[from.m_Index];
            break;
        case kIntType:
            destination.m_IntValues[to.m_Index] = source.m_IntValues[from.m_Index];
            break;
        case kBoolType:
            destination.m_BoolValues[to.m_Index] = source.m_BoolValues[from.m_Index];
            break;
        default:
            break;
        }
        if (marks != nullptr)
            marks[d] = 1.0f;
    }
}

// Returns the position in the constant, not the storage index. With duplicate ids the first one
// wins; -1 covers both a null constant and an unknown id.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    const ValueConstant* values = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (values[i].m_ID == id)
            return static_cast<int32_t>(i);
    return -1;
}

// One index k serves both arrays, so destination and source must both follow this constant's
// layout. Destination 1, source 2, weight 0.5 and a value weight of 0.5 give 1.5.
void ValueArrayAdd(const ValueArrayConstant& constant, ValueArray& destination, const ValueArray& source,
                   float weight, const float* weights, const uint8_t* mask)
{
    const ValueConstant* values = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        if ((mask != nullptr && mask[i] == 0) || values[i].m_Type != kFloatType)
            continue;
        const uint32_t k = values[i].m_Index;
        const float w = weights != nullptr ? weights[i] : 1.0f;
        destination.m_FloatValues[k] = destination.m_FloatValues[k] + source.m_FloatValues[k] * weight * w;
    }
}

void ValueArrayBlend(const ValueArrayConstant& constant, ValueArray& destination, const ValueArray& source,
                     float weight, const float* weights, const uint8_t* mask)
{
    const ValueConstant* values = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        if ((mask != nullptr && mask[i] == 0) || values[i].m_Type != kFloatType)
            continue;
        const uint32_t k = values[i].m_Index;
        // w is not clamped. Destination 1 and source 3 give 1.5 at w 0.25; w 0 keeps the
        // destination, and w above 1 goes past the source.
        const float w = weight * (weights != nullptr ? weights[i] : 1.0f);
        destination.m_FloatValues[k] =
            source.m_FloatValues[k] * w + destination.m_FloatValues[k] * (1.0f - w);
    }
}

// The result is not divided by the total weight; that total goes to sums for the caller. With
// weights 0.5 and 0.25, a first input of 4 and a second input lacking the id whose default is 2,
// the output is 2.5 and the sum 0.75.
void ValueArrayWeightedSum(const ValueArrayConstant* const* constants, const ValueArray* const* inputs,
                           const float* weights, uint32_t inputCount,
                           const ValueArrayConstant& outputConstant, const ValueArray& defaults,
                           ValueArray& output, float* sums)
{
    const ValueConstant* outValues = outputConstant.m_ValueArray.Get();
    for (uint32_t i = 0; i < outputConstant.m_Count; ++i)
    {
        // This pass zeroes the output before defaults and inputs are read, so output must not
        // share float storage with them. The sums of values that are not floats stay 0.
        sums[i] = 0.0f;
        if (outValues[i].m_Type == kFloatType)
            output.m_FloatValues[outValues[i].m_Index] = 0.0f;
    }
    for (uint32_t i = 0; i < outputConstant.m_Count; ++i)
    {
        if (outValues[i].m_Type != kFloatType)
            continue;
        const uint32_t k = outValues[i].m_Index;
        float acc = 0.0f;
        for (uint32_t n = 0; n < inputCount; ++n)
        {
            // k comes from the output layout, so defaults must have that layout too, while each
            // input is looked up through its own constant.
            float u = defaults.m_FloatValues[k];
            const int32_t j = FindValueIndex(constants[n], outValues[i].m_ID);
            if (j >= 0)
                u = inputs[n]->m_FloatValues[constants[n]->m_ValueArray.Get()[j].m_Index];
            sums[i] += weights[n];
            acc += u * weights[n];
        }
        output.m_FloatValues[k] = acc;
    }
}

namespace
{
// The position of a name is its plug index, and constants such as kPlugGravityWeight (43) and
// kPlugPositionX (92) rely on it. A list shorter than kPlugIdCount would leave null entries that
// BuildPlugTable passes to strlen.
const char* const kPlugNames[kPlugIdCount] = {
    "T",
    "Q",
    "S",
    "A",
    "B",
    "C",
    "D",
    "E",
    "X",
    "Y",
    "Z",
    "W",
    "Result",
    "Min",
    "Max",
    "Value",
    "MinMin",
    "MinMax",
    "MaxMin",
    "MaxMax",
    "In",
    "Out",
    "RangeA",
    "RangeB",
    "RangeC",
    "RangeD",
    "RangeE",
    "WeightA",
    "WeightB",
    "WeightC",
    "WeightD",
    "WeightE",
    "OutA",
    "OutB",
    "OutC",
    "OutD",
    "OutE",
    "Num",
    "Den",
    "Rem",
    "DampTime",
    "DeltaTime",
    "PreviousValue",
    "GravityWeight",
    "SrcRefX",
    "DstRefX",
    "SrcPivotX",
    "DstPivotX",
    "RefWeight",
    "PivotWeight",
    "XI",
    "XO",
    "Condition",
    "StateTime",
    "StateSpeed",
    "StateExitTime",
    "DoTransition",
    "NextStateStartTime",
    "TransitionDuration",
    "TransitionOffset",
    "TransitionStartTime",
    "StateMachineWeight",
    "TransitionTime",
    "BlendWeight",
    "StateWeight",
    "StabilizeFeet",
    "RootX",
    "LeftFoot.WeightT",
    "LeftFoot.WeightR",
    "RightFoot.WeightT",
    "RightFoot.WeightR",
    "ComputeSource",
    "LookAt",
    "LeftFootX",
    "RightFootX",
    "LeftFootSpeedT",
    "LeftFootSpeedQ",
    "RightFootSpeedT",
    "RightFootSpeedQ",
    "LeftFootStableT",
    "LeftFootStableQ",
    "RightFootStableT",
    "RightFootStableQ",
    "RootSpeedT",
    "RootSpeedQ",
    "RootStableT",
    "RootStableQ",
    "LeftFootProjX",
    "RightFootProjX",
    "PlantFeet",
    "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX",
    "PositionY",
    "PositionZ",
    "QuaternionX",
    "QuaternionY",
    "QuaternionZ",
    "QuaternionW",
    "ScaleX",
    "ScaleY",
    "ScaleZ",
};

PlugIdEntry s_PlugTable[kPlugIdCount];
std::once_flag s_PlugTableOnce;

void BuildPlugTable()
{
    for (int k = 0; k < kPlugIdCount; ++k)
    {
        const char* name = kPlugNames[k];
        s_PlugTable[k].name = name;
        // The CRC covers the characters without the terminating zero; 0 is zlib's starting value.
        s_PlugTable[k].id = static_cast<uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(name), static_cast<uInt>(std::strlen(name))));
    }
}
} // namespace

const PlugIdEntry* GetPlugIdTable()
{
    // Threads that arrive during the build wait for it to finish, so none reads a half-filled
    // table.
    std::call_once(s_PlugTableOnce, &BuildPlugTable);
    return s_PlugTable;
}

uint32_t GetPlugId(int index)
{
    if (index < 0 || index >= kPlugIdCount)
        return 0;
    return GetPlugIdTable()[index].id;
}

int GetPlugXformLane(int plugIndex)
{
    // Lanes 3 and 11 are left out because position and scale have three components, while the
    // quaternion fills 4 to 7. Plug 95 gives k 3 and lane 4, plug 101 gives k 9 and lane 10, and
    // plug 91 gives -1.
    static const int kLanes[10] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10};
    const int k = plugIndex - kPlugPositionX;
    return k >= 0 && k < 10 ? kLanes[k] : -1;
}
} // namespace tesmir
