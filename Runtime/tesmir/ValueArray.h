#pragma once
// The graph's typed value storage. A ValueArrayConstant lists the values (id, storage type, index in the
// storage of that type); a ValueArray holds one array per type (bool, int, float, float4). The
// operations below touch only the arrays passed in and allocate nothing except CreateValueArray. Graph plug
// ids are the CRC-32 of 102 fixed names, built once on first use.

#include <cstdint>

#include "Runtime/tesmir/OffsetPtr.h"
#include "Runtime/tesmir/TesmirMemory.h"

namespace tesmir
{
enum ValueType
{
    kVectorType = 0,
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kLastType = 6,
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = kLastType;
    uint32_t m_Index = 0;
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;
};

struct ValueArray
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<uint8_t> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_VectorCount = 0;
    OffsetPtr<float4> m_VectorValues;
};

// Number of values of a storage type in the constant.
uint32_t CountValues(const ValueArrayConstant& constant, uint32_t type);
// True when every value's index lies below the count of its type (loaded constants are checked with it).
bool IndicesInRange(const ValueArrayConstant& constant);

// Every element zero; null when the allocator fails.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
void ValueArrayCopy(const ValueArray& source, ValueArray& destination);
// list (optional) picks source value indices; marks (optional) get 1.0 per destination value written
// (also for a matching id of a type without storage), 0.0 otherwise.
void ValueArrayCopyById(const ValueArrayConstant* sourceConstant, const ValueArray& source,
                        const int32_t* list, uint32_t count, const ValueArrayConstant* destinationConstant,
                        ValueArray& destination, float* marks);
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);
void ValueArrayAdd(const ValueArrayConstant& constant, ValueArray& destination, const ValueArray& source,
                   float weight, const float* weights, const uint8_t* mask);
void ValueArrayBlend(const ValueArrayConstant& constant, ValueArray& destination, const ValueArray& source,
                     float weight, const float* weights, const uint8_t* mask);
void ValueArrayWeightedSum(const ValueArrayConstant* const* constants, const ValueArray* const* inputs,
                           const float* weights, uint32_t inputCount,
                           const ValueArrayConstant& outputConstant, const ValueArray& defaults,
                           ValueArray& output, float* sums);

struct PlugIdEntry
{
    uint32_t id;
    const char* name;
};
enum
{
    kPlugIdCount = 102,
    kPlugGravityWeight = 43,
    kPlugPositionX = 92,
    kPlugScaleZ = 101,
};
// Built once under a one-time guard, read-only afterwards.
const PlugIdEntry* GetPlugIdTable();
uint32_t GetPlugId(int index);
// Float position (0..11) inside an xform's three float4 of plug 92 + k (k 0..9).
int GetPlugXformLane(int plugIndex);
} // namespace tesmir
