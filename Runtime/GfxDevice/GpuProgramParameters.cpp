/*
 * Gathers the parameters of a GPU program and makes its value parameters searchable by property
 * id. Each Add method resolves the name to an id at once and adds to the running value size; a new
 * vector or matrix also marks the index stale. BuildIndex then sorts lazily, when FindParam or
 * GetPrepared needs it. Name lookup goes through one process-wide function pointer.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>

namespace
{
PropertyNameToIDFunc gNameToID = nullptr;
uint32_t gNameToIDGeneration = 0;

// Bytes each kind of parameter takes in a value buffer.
const int kVectorValueSize = 16;
const int kMatrixValueSize = 68;
const int kTextureValueSize = 80;
const int kBufferValueSize = 4;
} // namespace

void SetPropertyNameToIDFunc(PropertyNameToIDFunc func)
{
    gNameToID = func;
    // Counts every call, even one that sets the same function again, so cached ids are then looked
    // up anew.
    ++gNameToIDGeneration;
}

uint32_t GetPropertyNameToIDGeneration()
{
    return gNameToIDGeneration;
}

PropertyNameToIDFunc GetPropertyNameToIDFunc()
{
    return gNameToID;
}

ShaderPropertyID GpuProgramPropertyNameToID(const char* name)
{
    if (name == nullptr)
        return -1;
    // An installed function answers for all names, built-in ones included; the built-in table is
    // asked only without one.
    if (gNameToID != nullptr)
        return gNameToID(name);
    return GetBuiltinPropertyID(name);
}

void GpuProgramParameters::AddVectorParam(int index, int dimension, const char* name)
{
    // A name accepted as built-in returns early, so it takes no value bytes and leaves the index
    // state as it was.
    if (SetBuiltinInstanceVectorIndex(m_BuiltinParams, name, index, dimension))
        return;
    ValueParameter param;
    param.m_Name = GpuProgramPropertyNameToID(name);
    param.m_Index = index;
    param.m_ArraySize = 1;
    param.m_RowCount = 1;
    param.m_ColCount = static_cast<uint8_t>(dimension);
    m_ValueParams.push_back(param);
    // Sizes add up per parameter, whatever the dimension: two vectors and one matrix give 16 + 16
    // + 68 = 100.
    m_ValuesSize += kVectorValueSize;
    m_IndexState = kIndexOutOfDate;
}

void GpuProgramParameters::AddMatrixParam(int index, const char* name, int rowCount, int colCount)
{
    if (SetBuiltinInstanceMatrixIndex(m_BuiltinParams, name, index, rowCount, colCount))
        return;
    ValueParameter param;
    param.m_Name = GpuProgramPropertyNameToID(name);
    param.m_Index = index;
    param.m_ArraySize = 1;
    param.m_RowCount = static_cast<uint8_t>(rowCount);
    param.m_ColCount = static_cast<uint8_t>(colCount);
    m_ValueParams.push_back(param);
    m_ValuesSize += kMatrixValueSize;
    m_IndexState = kIndexOutOfDate;
}

void GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const char* name,
                                           TextureDimension dim)
{
    TextureParameter param;
    param.m_Name = GpuProgramPropertyNameToID(name);
    param.m_Index = index;
    param.m_SamplerIndex = samplerIndex;
    param.m_Dim = dim;
    m_TextureParams.push_back(param);
    // The index covers value parameters only, so adding a texture or buffer does not make it
    // stale.
    m_ValuesSize += kTextureValueSize;
}

void GpuProgramParameters::AddBufferParam(int index, const char* name)
{
    BufferParameter param;
    param.m_Name = GpuProgramPropertyNameToID(name);
    param.m_Index = index;
    m_BufferParams.push_back(param);
    m_ValuesSize += kBufferValueSize;
}

void GpuProgramParameters::BuildIndex()
{
    // A fresh object starts as up to date, since an empty list needs no index.
    if (m_IndexState != kIndexOutOfDate)
        return;
    m_NameIndex.clear();
    // This reorders the parameters themselves, so positions read before the sort no longer hold.
    // The order among equal ids is unspecified.
    std::sort(m_ValueParams.begin(), m_ValueParams.end(),
              [](const ValueParameter& a, const ValueParameter& b) { return a.m_Name < b.m_Name; });
    m_NameIndex.reserve(m_ValueParams.size());
    for (size_t i = 0; i < m_ValueParams.size(); ++i)
    {
        NameIndexEntry entry;
        entry.m_Name = m_ValueParams[i].m_Name;
        entry.m_Unused = -1;
        // Sixteen bits can address 65536 value parameters at most.
        entry.m_Position = static_cast<uint16_t>(i);
        m_NameIndex.push_back(entry);
    }
    std::stable_sort(m_NameIndex.begin(), m_NameIndex.end(),
                     [](const NameIndexEntry& a, const NameIndexEntry& b) { return a.m_Name < b.m_Name; });
    m_IndexState = kIndexBuilt;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindParam(ShaderPropertyID name)
{
    BuildIndex();
    // The first match wins. Names that resolved to -1 share that id, so searching for -1 returns
    // just one of them.
    for (const NameIndexEntry& entry : m_NameIndex)
        if (entry.m_Name == name)
            return &m_ValueParams[entry.m_Position];
    return nullptr;
}

const GpuProgramParameters& GpuProgramParameters::GetPrepared()
{
    // The plain getters do not build anything, so a reader that needs sorted values must come
    // through here first.
    BuildIndex();
    return *this;
}
