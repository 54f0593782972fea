#pragma once
// The named parameters a GPU program takes from a property sheet: value parameters (vectors and
// matrices) with a name index sorted by property id, texture and buffer parameters, and where the program
// expects the per-object built-ins. Filled by the program (at link) or the shader parser, read by program
// application on the main thread.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        ShaderPropertyID m_Name;
        int32_t m_Index; // uniform location or register
        int32_t m_ArraySize;
        uint8_t m_RowCount; // 1 for a vector, 3 or 4 for a matrix
        uint8_t m_ColCount; // vector dimension 1 to 4, or matrix column count
    };
    struct NameIndexEntry
    {
        ShaderPropertyID m_Name;
        int16_t m_Unused;
        uint16_t m_Position; // of the parameter in the value list
    };
    struct TextureParameter
    {
        ShaderPropertyID m_Name;
        int32_t m_Index;
        int32_t m_SamplerIndex;
        int32_t m_Dim; // TextureDimension
    };
    struct BufferParameter
    {
        ShaderPropertyID m_Name;
        int32_t m_Index;
    };

    typedef std::vector<ValueParameter> ValueParameterArray;
    typedef std::vector<TextureParameter> TextureParameterList;
    typedef std::vector<BufferParameter> BufferParameterArray;

    enum
    {
        kIndexUpToDate = 0,
        kIndexOutOfDate = 1,
        kIndexBuilt = 2,
    };

    GpuProgramParameters() : m_ValuesSize(0), m_IndexState(kIndexUpToDate) {}

    // halvo_Scale is recorded as the per-object vector instead of a value parameter.
    void AddVectorParam(int index, int dimension, const char* name);
    // Per-object matrices are recorded in the built-in indices instead of the value list.
    void AddMatrixParam(int index, const char* name, int rowCount, int colCount);
    void AddTextureParam(int index, int samplerIndex, const char* name, TextureDimension dim);
    void AddBufferParam(int index, const char* name);

    // Sorts the value parameters by property id and rebuilds the name index; only when out of date.
    void BuildIndex();
    // The value parameter with that property id, or null; builds the index first when needed. The
    // pointer is valid until the next parameter is added.
    const ValueParameter* FindParam(ShaderPropertyID name);
    // Builds the index if needed; the lists are then in their final order.
    const GpuProgramParameters& GetPrepared();

    const ValueParameterArray& GetValueParams() const { return m_ValueParams; }
    const std::vector<NameIndexEntry>& GetNameIndex() const { return m_NameIndex; }
    const TextureParameterList& GetTextureParams() const { return m_TextureParams; }
    const BufferParameterArray& GetBufferParams() const { return m_BufferParams; }
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    int GetValuesSize() const { return m_ValuesSize; }
    int GetIndexState() const { return m_IndexState; }

private:
    ValueParameterArray m_ValueParams;
    std::vector<NameIndexEntry> m_NameIndex;
    TextureParameterList m_TextureParams;
    BufferParameterArray m_BufferParams;
    BuiltinShaderParamIndices m_BuiltinParams;
    int32_t m_ValuesSize;
    int32_t m_IndexState;
};

// How parameter names become property ids: the shader library registers its name registry. Without one,
// built-in shared names answer their built-in id and every other name -1.
typedef ShaderPropertyID (*PropertyNameToIDFunc)(const char* name);
void SetPropertyNameToIDFunc(PropertyNameToIDFunc func);
PropertyNameToIDFunc GetPropertyNameToIDFunc();
ShaderPropertyID GpuProgramPropertyNameToID(const char* name);
// Changes whenever the function is set (the registry is installed or cleaned up): an id a caller cached
// for a name stays right while this answers the same.
uint32_t GetPropertyNameToIDGeneration();
