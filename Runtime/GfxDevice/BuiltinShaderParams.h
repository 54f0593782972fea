#pragma once
// Built-in shader parameters: the fixed names shaders use for engine-provided values, their ids, the
// name tables with their lookups, the values the device keeps, and the per-program record of where a
// program expects the per-object built-ins. Ids index the value arrays, so the name order is binding.
//
// The lookup tables are built once (BuildBuiltinParamTables) before the first lookup and freed at
// shutdown; lookups, builds and frees run on the main thread.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Vector4.h"

// Per-object matrices: computed by the device per draw, never property ids.
enum BuiltinShaderInstanceMatrixParam
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV = 1,
    kShaderInstanceMatM = 2,
    kShaderInstanceMatInvM = 3,
    kShaderInstanceMatTransMV = 4,
    kShaderInstanceMatInvTransMV = 5,
    kShaderInstanceMatTexture0 = 6,
    kShaderInstanceMatNormalMatrix = 14,
    kShaderInstanceMatCount = 15
};

enum BuiltinShaderInstanceVectorParam
{
    kShaderInstanceVecScale = 0,
    kShaderInstanceVecCount = 1
};

enum BuiltinShaderVectorParam
{
    kShaderVecLightColor0 = 0,
    kShaderVecLightPosition0 = 8,
    kShaderVecLightSpotDirection0 = 16,
    kShaderVecLightAtten0 = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceLightPos0 = 33,
    kShaderVecLightColor0Forward = 34,
    kShaderVecWorldSpaceCameraPos = 35,
    kShaderVecProjectionParams = 36,
    kShaderVecScreenParams = 37,
    kShaderVecZBufferParams = 38,
    kShaderVecLightPositionRange = 39,
    kShaderVecAmbient = 40,
    kShaderVecLightmapFade = 41,
    kShaderVecShadowOffsets0 = 42,
    kShaderVecLightShadowData = 46,
    kShaderVecLightShadowBias = 47,
    kShaderVecLightSplitsNear = 48,
    kShaderVecLightSplitsFar = 49,
    kShaderVecShadowSplitSpheres0 = 50,
    kShaderVecShadowSplitSqRadii = 54,
    kShaderVecShadowFadeCenterAndType = 55,
    kShaderVecSHAr = 56,
    kShaderVecSHC = 62,
    kShaderVecTime = 63,
    kShaderVecSinTime = 64,
    kShaderVecCosTime = 65,
    kShaderVecPiTime = 66,
    kShaderVecDeltaTime = 67,
    kShaderVec4LightPosX0 = 68,
    kShaderVec4LightPosY0 = 69,
    kShaderVec4LightPosZ0 = 70,
    kShaderVec4LightAtten0 = 71,
    kShaderVecLightmapST = 72,
    kShaderVecFogStart = 73,
    kShaderVecFogEnd = 74,
    kShaderVecFogDensity = 75,
    kShaderVecFogColor = 76,
    kShaderVecColorSpaceGrey = 77,
    kShaderVecNPOTScale = 78,
    kShaderVecCameraWorldClipPlanes0 = 79,
    kShaderVecWhiteTexelSize = 85,
    kShaderVecFFColor = 101,
    kShaderVecFFTextureEnvColor0 = 102,
    kShaderVecFFMatEmission = 110,
    kShaderVecFFMatAmbient = 111,
    kShaderVecFFMatDiffuse = 112,
    kShaderVecFFMatSpecular = 113,
    kShaderVecFFMatShininess = 114,
    kShaderVecFFAlphaTestRef = 115,
    kShaderVecFFFogColor = 116,
    kShaderVecFFFogParams = 117,
    kShaderVecCount = 118
};

enum BuiltinShaderMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
    kShaderMatWorldToCamera = 3,
    kShaderMatCameraToWorld = 4,
    kShaderMatWorldToShadow = 5,
    kShaderMatWorldToShadow1 = 6,
    kShaderMatWorldToShadow2 = 7,
    kShaderMatWorldToShadow3 = 8,
    kShaderMatLightmapMatrix = 9,
    kShaderMatProjector = 10,
    kShaderMatProjectorDistance = 11,
    kShaderMatProjectorClip = 12,
    kShaderMatGUIClip = 13,
    kShaderMatLightMatrix = 14,
    kShaderMatCount = 15
};

enum BuiltinShaderTextureParam
{
    kShaderTexWhite = 0,
    kShaderTexBlack = 1,
    kShaderTexRed = 2,
    kShaderTexGray = 3,
    kShaderTexGrey = 4,
    kShaderTexGrayscaleRamp = 5,
    kShaderTexGreyscaleRamp = 6,
    kShaderTexBump = 7,
    kShaderTexLightmap = 8,
    kShaderTexHalvoLightmap = 9,
    kShaderTexHalvoLightmapInd = 10,
    kShaderTexHalvoLightmapThird = 11,
    kShaderTexDitherMaskLOD = 12,
    kShaderTexRandomRotation = 13,
    kShaderTexCount = 14
};

// Shader property ids: the top two bits mark the built-in kinds, the low 30 bits hold the index.
typedef int32_t ShaderPropertyID;
const uint32_t kShaderPropBuiltinVector = 0x40000000u;
const uint32_t kShaderPropBuiltinMatrix = 0x80000000u;
const uint32_t kShaderPropBuiltinTexture = 0xC0000000u;
const uint32_t kShaderPropBuiltinMask = 0xC0000000u;
const uint32_t kShaderPropBuiltinIndexMask = 0x3FFFFFFFu;

inline ShaderPropertyID MakeBuiltinVectorPropertyID(int index)
{
    return static_cast<ShaderPropertyID>(kShaderPropBuiltinVector | static_cast<uint32_t>(index));
}
inline ShaderPropertyID MakeBuiltinMatrixPropertyID(int index)
{
    return static_cast<ShaderPropertyID>(kShaderPropBuiltinMatrix | static_cast<uint32_t>(index));
}
inline ShaderPropertyID MakeBuiltinTexturePropertyID(int index)
{
    return static_cast<ShaderPropertyID>(kShaderPropBuiltinTexture | static_cast<uint32_t>(index));
}
inline bool IsBuiltinVectorPropertyID(ShaderPropertyID id)
{
    return (static_cast<uint32_t>(id) & kShaderPropBuiltinMask) == kShaderPropBuiltinVector;
}
inline bool IsBuiltinMatrixPropertyID(ShaderPropertyID id)
{
    return (static_cast<uint32_t>(id) & kShaderPropBuiltinMask) == kShaderPropBuiltinMatrix;
}
inline bool IsBuiltinTexturePropertyID(ShaderPropertyID id)
{
    return (static_cast<uint32_t>(id) & kShaderPropBuiltinMask) == kShaderPropBuiltinTexture;
}
inline bool IsBuiltinPropertyID(ShaderPropertyID id)
{
    return (static_cast<uint32_t>(id) & kShaderPropBuiltinMask) != 0;
}
inline int GetBuiltinPropertyIndex(ShaderPropertyID id)
{
    return static_cast<int>(static_cast<uint32_t>(id) & kShaderPropBuiltinIndexMask);
}

// Where one program expects the per-object built-ins: location -1 when the program lacks a parameter.
struct BuiltinShaderParamIndices
{
    struct MatrixParamData
    {
        int32_t gpuIndex;
        uint16_t rows;
        uint16_t cols;
    };
    struct VectorParamData
    {
        int32_t gpuIndex;
        uint16_t dim;
    };

    MatrixParamData mat[kShaderInstanceMatCount];
    VectorParamData vec[kShaderInstanceVecCount];

    // Every location absent, rows, columns and dimension 0.
    BuiltinShaderParamIndices();
    bool HasMatrix(int index) const { return mat[index].gpuIndex >= 0; }
};

// A built-in texture: the texture id it samples and its dimension (0 while unset).
struct BuiltinTextureValue
{
    TextureID textureID;
    int32_t dimension;

    BuiltinTextureValue() : textureID(0), dimension(kTexDimNone) {}
};

// The values of the shared built-ins, held by the device. Renderers, cameras, lights and render loops
// write them directly; the devices read them when preparing a draw. Ids are not checked: callers pass
// valid ids.
class BuiltinShaderParamValues
{
public:
    // All vectors and matrices zero except x = 1 in the four light positions 0-3.
    BuiltinShaderParamValues();

    const Vector4f& GetVectorParam(int param) const { return m_VectorParams[param]; }
    Vector4f& GetWritableVectorParam(int param) { return m_VectorParams[param]; }
    void SetVectorParam(int param, const Vector4f& value) { m_VectorParams[param] = value; }

    const Matrix4x4f& GetMatrixParam(int param) const { return m_MatrixParams[param]; }
    Matrix4x4f& GetWritableMatrixParam(int param) { return m_MatrixParams[param]; }
    void SetMatrixParam(int param, const Matrix4x4f& value) { m_MatrixParams[param] = value; }

    const BuiltinTextureValue& GetTextureParam(int param) const { return m_TextureParams[param]; }
    BuiltinTextureValue& GetWritableTextureParam(int param) { return m_TextureParams[param]; }

    // halvo_Scale, the one per-object vector.
    const Vector4f& GetInstanceVectorParam(int param) const { return m_InstanceVectorParams[param]; }
    void SetInstanceVectorParam(int param, const Vector4f& value) { m_InstanceVectorParams[param] = value; }

private:
    Vector4f m_VectorParams[kShaderVecCount];
    Matrix4x4f m_MatrixParams[kShaderMatCount];
    BuiltinTextureValue m_TextureParams[kShaderTexCount];
    Vector4f m_InstanceVectorParams[kShaderInstanceVecCount];
};

// Builds the five lookup tables once; a second call keeps the tables it has.
void BuildBuiltinParamTables();
// Frees the tables; lookups afterwards need a new build.
void FreeBuiltinParamTables();
bool AreBuiltinParamTablesBuilt();

// Name (or alias) to id: true and *outIndex set (when given) when the name is in the table. Before the
// tables are built every lookup answers false (logged).
bool FindBuiltinInstanceMatrix(const char* name, int* outIndex);
bool FindBuiltinInstanceVector(const char* name, int* outIndex);
bool FindBuiltinVector(const char* name, int* outIndex);
bool FindBuiltinMatrix(const char* name, int* outIndex);
bool FindBuiltinTexture(const char* name, int* outIndex);

// Id to the table's own name (never an alias). Ids are not checked.
const char* GetBuiltinInstanceMatrixName(int index);
const char* GetBuiltinInstanceVectorName(int index);
const char* GetBuiltinVectorName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinTextureName(int index);

// Record a program's per-object built-in: true (and stored) when the name is one.
bool SetBuiltinInstanceMatrixIndex(BuiltinShaderParamIndices& indices, const char* name, int location, int rows,
                                   int cols);
bool SetBuiltinInstanceVectorIndex(BuiltinShaderParamIndices& indices, const char* name, int location, int dim);

// The property id a built-in shared name has (vector, matrix or texture bits with its index), or -1 for
// a name that is no shared built-in; per-object names are not property ids.
ShaderPropertyID GetBuiltinPropertyID(const char* name);
