/*
 * Maps the names of built-in shader parameters to ids and back. Position in the constant name
 * arrays defines an id; BuildBuiltinParamTables turns those arrays and the alias lists into five
 * hash tables behind gTables. The Find functions share FindInTable, and on top of them sit the
 * recording of per-object locations and the making of property ids. Name-to-id calls need the
 * tables built, while id-to-name calls read the constant arrays directly and work at any time.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kBuiltinParamsFile = "Runtime/GfxDevice/BuiltinShaderParams";

// A name's position is its id in the matching enum: "_glesNormalMatrix" stands at 14, which is
// kShaderInstanceMatNormalMatrix. Too many names fail to compile, but too few leave null pointers
// at the end, which the sort in FillTable would pass to strcmp. Add or move a name only together
// with its enum value.
const char* const kInstanceMatrixNames[kShaderInstanceMatCount] = {
    "glstate_matrix_mvp",
    "glstate_matrix_modelview0",
    "_Object2World",
    "_World2Object",
    "glstate_matrix_transpose_modelview0",
    "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0",
    "glstate_matrix_texture1",
    "glstate_matrix_texture2",
    "glstate_matrix_texture3",
    "glstate_matrix_texture4",
    "glstate_matrix_texture5",
    "glstate_matrix_texture6",
    "glstate_matrix_texture7",
    "_glesNormalMatrix",
};

const char* const kInstanceVectorNames[kShaderInstanceVecCount] = {
    "halvo_Scale",
};

// Numbered names form contiguous blocks, so an id can be computed as block start plus number:
// halvo_LightPosition3 is 8 + 3 = 11. The enum names just the first id of such a block, so
// inserting a name inside one shifts the ids after it and needs the enum values and the alias ids
// below changed too.
const char* const kVectorNames[kShaderVecCount] = {
    "halvo_LightColor0",
    "halvo_LightColor1",
    "halvo_LightColor2",
    "halvo_LightColor3",
    "halvo_LightColor4",
    "halvo_LightColor5",
    "halvo_LightColor6",
    "halvo_LightColor7",
    "halvo_LightPosition0",
    "halvo_LightPosition1",
    "halvo_LightPosition2",
    "halvo_LightPosition3",
    "halvo_LightPosition4",
    "halvo_LightPosition5",
    "halvo_LightPosition6",
    "halvo_LightPosition7",
    "glstate_light0_spotDirection",
    "glstate_light1_spotDirection",
    "glstate_light2_spotDirection",
    "glstate_light3_spotDirection",
    "glstate_light4_spotDirection",
    "glstate_light5_spotDirection",
    "glstate_light6_spotDirection",
    "glstate_light7_spotDirection",
    "halvo_LightAtten0",
    "halvo_LightAtten1",
    "halvo_LightAtten2",
    "halvo_LightAtten3",
    "halvo_LightAtten4",
    "halvo_LightAtten5",
    "halvo_LightAtten6",
    "halvo_LightAtten7",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "_LightPositionRange",
    "halvo_Ambient",
    "halvo_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "halvo_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "halvo_ShadowSplitSpheres0",
    "halvo_ShadowSplitSpheres1",
    "halvo_ShadowSplitSpheres2",
    "halvo_ShadowSplitSpheres3",
    "halvo_ShadowSplitSqRadii",
    "halvo_ShadowFadeCenterAndType",
    "halvo_SHAr",
    "halvo_SHAg",
    "halvo_SHAb",
    "halvo_SHBr",
    "halvo_SHBg",
    "halvo_SHBb",
    "halvo_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "halvo_DeltaTime",
    "halvo_4LightPosX0",
    "halvo_4LightPosY0",
    "halvo_4LightPosZ0",
    "halvo_4LightAtten0",
    "halvo_LightmapST",
    "halvo_FogStart",
    "halvo_FogEnd",
    "halvo_FogDensity",
    "halvo_FogColor",
    "halvo_ColorSpaceGrey",
    "halvo_NPOTScale",
    "halvo_CameraWorldClipPlanes0",
    "halvo_CameraWorldClipPlanes1",
    "halvo_CameraWorldClipPlanes2",
    "halvo_CameraWorldClipPlanes3",
    "halvo_CameraWorldClipPlanes4",
    "halvo_CameraWorldClipPlanes5",
    "white_TexelSize",
    "black_TexelSize",
    "red_TexelSize",
    "gray_TexelSize",
    "grey_TexelSize",
    "grayscaleRamp_TexelSize",
    "greyscaleRamp_TexelSize",
    "bump_TexelSize",
    "lightmap_TexelSize",
    "halvo_Lightmap_TexelSize",
    "halvo_LightmapInd_TexelSize",
    "halvo_LightmapThird_TexelSize",
    "_LightTextureB0_TexelSize",
    "_GUIClipTexture_TexelSize",
    "_DitherMaskLOD_TexelSize",
    "halvo_RandomRotation16_TexelSize",
    "_glesFFColor",
    "_glesTextureEnvColor0",
    "_glesTextureEnvColor1",
    "_glesTextureEnvColor2",
    "_glesTextureEnvColor3",
    "_glesTextureEnvColor4",
    "_glesTextureEnvColor5",
    "_glesTextureEnvColor6",
    "_glesTextureEnvColor7",
    "_glesFrontMaterial.emission",
    "_glesFrontMaterial.ambient",
    "_glesFrontMaterial.diffuse",
    "_glesFrontMaterial.specular",
    "_glesFrontMaterial.shininess",
    "_glesAlphaTestReference",
    "_glesFogColor",
    "_glesFogParams",
};

// Pairs a name with an id. It serves both for the alias lists and for the entries of a built
// table.
struct NameAlias
{
    const char* name;
    int id;
};

// Second names for vectors that already have an id; "glstate_light2_position" gives 10, the id of
// halvo_LightPosition2. Only lights 0 to 3 have aliases. The ids are plain numbers, so the
// compiler won't notice when the vector order changes.
const NameAlias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},      {"glstate_light1_diffuse", 1},      {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},      {"glstate_light0_position", 8},     {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},    {"glstate_light3_position", 11},    {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25}, {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
};

const char* const kMatrixNames[kShaderMatCount] = {
    "halvo_MatrixV",
    "glstate_matrix_projection",
    "halvo_MatrixVP",
    "_WorldToCamera",
    "_CameraToWorld",
    "_World2Shadow",
    "_World2Shadow1",
    "_World2Shadow2",
    "_World2Shadow3",
    "halvo_LightmapMatrix",
    "_Projector",
    "_ProjectorDistance",
    "_ProjectorClip",
    "_GUIClipTextureMatrix",
    "_LightMatrix0",
};

// The first two names both lead to matrix 5, _World2Shadow; the others follow as 6 to 8.
const NameAlias kMatrixAliases[] = {
    {"halvo_World2Shadow", 5},  {"halvo_World2Shadow0", 5}, {"halvo_World2Shadow1", 6},
    {"halvo_World2Shadow2", 7}, {"halvo_World2Shadow3", 8},
};

// Both spellings have their own id and so their own value slot: "gray" is 3 and "grey" is 4.
const char* const kTextureNames[kShaderTexCount] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "lightmap",
    "halvo_Lightmap",
    "halvo_LightmapInd",
    "halvo_LightmapThird",
    "_DitherMaskLOD",
    "halvo_RandomRotation16",
};

// The sorted names with a hash of them: a lookup is one hash instead of a scan of string compares.
// The hash keeps the first of equal names in table order, as the scan found it.
struct NameTable
{
    std::vector<NameAlias> entries;
    // The keys are views that own no text. They stay valid because the names are string literals,
    // which live as long as the program; a name from a temporary buffer must not be added.
    std::unordered_map<std::string_view, int> ids;
};

// The five tables, in the order per-object matrices, per-object vector, vectors, matrices, textures.
struct BuiltinParamNameTables
{
    NameTable instanceMatrices;
    NameTable instanceVectors;
    NameTable vectors;
    NameTable matrices;
    NameTable textures;
};

// Owned here. Null means not built, which is also what AreBuiltinParamTablesBuilt reports.
BuiltinParamNameTables* gTables = nullptr;

// Gives each name its array position as id, then appends the aliases with the ids they carry. The
// vector table thus holds 118 names plus 12 aliases, 130 entries sharing 118 ids.
void FillTable(NameTable& table, const char* const* names, int count, const NameAlias* aliases, int aliasCount)
{
    std::vector<NameAlias>& entries = table.entries;
    entries.reserve(static_cast<size_t>(count + aliasCount));
    for (int i = 0; i < count; ++i)
        entries.push_back(NameAlias{names[i], i});
    for (int i = 0; i < aliasCount; ++i)
        entries.push_back(aliases[i]);
    std::sort(entries.begin(), entries.end(),
              [](const NameAlias& a, const NameAlias& b) { return std::strcmp(a.name, b.name) < 0; });
    // Making room first avoids rehashing while the names go in.
    table.ids.reserve(entries.size());
    for (const NameAlias& entry : entries)
        table.ids.emplace(std::string_view(entry.name), entry.id);
}

// The table is chosen by a member pointer rather than a reference, so callers touch nothing in
// gTables before the null check here.
bool FindInTable(const NameTable BuiltinParamNameTables::*table, const char* name, int* outIndex)
{
    if (gTables == nullptr)
    {
        LogMessage("Built-in shader parameter tables are looked up before they are built.", 0, kBuiltinParamsFile,
                   __LINE__, kLogModeError, 0);
        return false;
    }
    // A string_view must not be built from a null pointer, so a null name ends here as not found,
    // without a log entry.
    if (name == nullptr)
        return false;
    const NameTable& names = gTables->*table;
    const std::unordered_map<std::string_view, int>::const_iterator found = names.ids.find(std::string_view(name));
    if (found == names.ids.end())
        return false;
    // Written only on success; after a failed lookup the caller's variable keeps its old value.
    if (outIndex != nullptr)
        *outIndex = found->second;
    return true;
}
} // namespace

BuiltinShaderParamIndices::BuiltinShaderParamIndices()
{
    for (MatrixParamData& entry : mat)
    {
        // Location 0 counts as present in HasMatrix, so absence needs a negative value.
        entry.gpuIndex = -1;
        entry.rows = 0;
        entry.cols = 0;
    }
    for (VectorParamData& entry : vec)
    {
        entry.gpuIndex = -1;
        entry.dim = 0;
    }
}

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    for (Matrix4x4f& matrix : m_MatrixParams)
        std::memset(matrix.m_Data, 0, sizeof(matrix.m_Data));
    // Covers vector ids 8 to 11; light positions 4 to 7 don't get this x value.
    for (int i = 0; i < 4; ++i)
        m_VectorParams[kShaderVecLightPosition0 + i].x = 1.0f;
}

void BuildBuiltinParamTables()
{
    // Building over existing tables would leak them, so a repeated call does nothing.
    if (gTables != nullptr)
        return;
    gTables = new BuiltinParamNameTables();
    FillTable(gTables->instanceMatrices, kInstanceMatrixNames, kShaderInstanceMatCount, nullptr, 0);
    FillTable(gTables->instanceVectors, kInstanceVectorNames, kShaderInstanceVecCount, nullptr, 0);
    // The alias count comes from the array size, so a new alias is picked up without another edit.
    FillTable(gTables->vectors, kVectorNames, kShaderVecCount, kVectorAliases,
              static_cast<int>(sizeof(kVectorAliases) / sizeof(kVectorAliases[0])));
    FillTable(gTables->matrices, kMatrixNames, kShaderMatCount, kMatrixAliases,
              static_cast<int>(sizeof(kMatrixAliases) / sizeof(kMatrixAliases[0])));
    FillTable(gTables->textures, kTextureNames, kShaderTexCount, nullptr, 0);
}

void FreeBuiltinParamTables()
{
    delete gTables;
    // Resetting the pointer makes later lookups fail with a log entry instead of reading freed
    // memory, and lets the tables be built again.
    gTables = nullptr;
}

bool AreBuiltinParamTablesBuilt()
{
    return gTables != nullptr;
}

bool FindBuiltinInstanceMatrix(const char* name, int* outIndex)
{
    return FindInTable(&BuiltinParamNameTables::instanceMatrices, name, outIndex);
}

bool FindBuiltinInstanceVector(const char* name, int* outIndex)
{
    return FindInTable(&BuiltinParamNameTables::instanceVectors, name, outIndex);
}

bool FindBuiltinVector(const char* name, int* outIndex)
{
    return FindInTable(&BuiltinParamNameTables::vectors, name, outIndex);
}

bool FindBuiltinMatrix(const char* name, int* outIndex)
{
    return FindInTable(&BuiltinParamNameTables::matrices, name, outIndex);
}

bool FindBuiltinTexture(const char* name, int* outIndex)
{
    return FindInTable(&BuiltinParamNameTables::textures, name, outIndex);
}

const char* GetBuiltinInstanceMatrixName(int index)
{
    return kInstanceMatrixNames[index];
}

const char* GetBuiltinInstanceVectorName(int index)
{
    return kInstanceVectorNames[index];
}

const char* GetBuiltinVectorName(int index)
{
    return kVectorNames[index];
}

// Index 5 gives "_World2Shadow" even if the id was found through "halvo_World2Shadow0", so a round
// trip may change the name.
const char* GetBuiltinMatrixName(int index)
{
    return kMatrixNames[index];
}

const char* GetBuiltinTextureName(int index)
{
    return kTextureNames[index];
}

// The name selects the slot and the location is stored as given. "_Object2World" at location 12
// with 4 rows and 4 columns fills mat[2] with 12, 4, 4. An unknown name leaves the record
// untouched. Rows and columns are cut to 16 bits.
bool SetBuiltinInstanceMatrixIndex(BuiltinShaderParamIndices& indices, const char* name, int location, int rows,
                                   int cols)
{
    int index = -1;
    if (!FindBuiltinInstanceMatrix(name, &index))
        return false;
    indices.mat[index].gpuIndex = location;
    indices.mat[index].rows = static_cast<uint16_t>(rows);
    indices.mat[index].cols = static_cast<uint16_t>(cols);
    return true;
}

bool SetBuiltinInstanceVectorIndex(BuiltinShaderParamIndices& indices, const char* name, int location, int dim)
{
    int index = -1;
    if (!FindBuiltinInstanceVector(name, &index))
        return false;
    indices.vec[index].gpuIndex = location;
    indices.vec[index].dim = static_cast<uint16_t>(dim);
    return true;
}

// Tries vectors, then matrices, then textures, and tags the index with the bits of the kind that
// matched: "_Time" is vector 63 and gives 0x4000003F, "bump" is texture 7 and gives 0xC0000007.
// Compare the result with -1 before asking for its kind, because -1 has all bits set and would
// pass the texture test. Before the tables are built, each of the three lookups logs and the
// result is -1.
ShaderPropertyID GetBuiltinPropertyID(const char* name)
{
    int index = -1;
    if (FindBuiltinVector(name, &index))
        return MakeBuiltinVectorPropertyID(index);
    if (FindBuiltinMatrix(name, &index))
        return MakeBuiltinMatrixPropertyID(index);
    if (FindBuiltinTexture(name, &index))
        return MakeBuiltinTexturePropertyID(index);
    return -1;
}
