/*
 * Holds the state common to renderers and refreshes their transform info on demand. The derived
 * class computes matrix and boxes in UpdateTransformInfo, which runs when a box is requested while
 * a dirty flag is set. Property overrides are packed into a CustomPropertyBlock and later copied,
 * entry by entry, into the sheet of a pass.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kBaseRendererFile = "Runtime/Camera/BaseRenderer";
}

// Both dirty flags start set, so the first GetWorldAABB calls UpdateTransformInfo instead of
// answering the zero box stored here.
BaseRenderer::BaseRenderer(uint8_t rendererType)
    : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f), m_RendererKind(rendererType), m_LightmapIndex(kNoLightmap),
      m_CastShadows(true), m_ReceiveShadows(true), m_IsVisible(false), m_TransformDirty(true),
      m_BoundsDirty(true), m_PropertyBlock(nullptr)
{
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    m_TransformInfo.worldAABB = AABB(zero, zero);
    m_TransformInfo.localAABB = AABB(zero, zero);
    m_TransformInfo.invScale = 1.0f;
    m_TransformInfo.transformType = 0;
}

BaseRenderer::~BaseRenderer()
{
    delete m_PropertyBlock;
}

void CustomPropertyBlock::Add(uint32_t nameID, uint8_t rows, uint8_t columns, const float* values)
{
    CustomPropertyEntry entry;
    entry.nameID = nameID;
    entry.rows = rows;
    entry.columns = columns;
    // Taken before the values are appended, so it is the index of the entry's first float. A
    // float, a vector and a matrix added in turn get offsets 0, 1 and 5.
    entry.offset = static_cast<uint16_t>(m_Data.size());
    m_Data.insert(m_Data.end(), values, values + rows * columns);
    m_Entries.push_back(entry);
}

void CustomPropertyBlock::AddFloat(uint32_t nameID, float value)
{
    Add(nameID, 1, 1, &value);
}

void CustomPropertyBlock::AddVector(uint32_t nameID, const Vector4f& value)
{
    const float values[4] = {value.x, value.y, value.z, value.w};
    Add(nameID, 1, 4, values);
}

void CustomPropertyBlock::AddMatrix(uint32_t nameID, const Matrix4x4f& value)
{
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = value[i];
    Add(nameID, 4, 4, values);
}

bool ShaderPassProperties::Uses(uint32_t nameID) const
{
    return std::find(usedNameIDs.begin(), usedNameIDs.end(), nameID) != usedNameIDs.end();
}

void BaseRenderer::SetCustomProperties(CustomPropertyBlock* block)
{
    // Passing the current block again must not reach the delete, which would leave m_PropertyBlock
    // dangling.
    if (block == m_PropertyBlock)
        return;
    delete m_PropertyBlock;
    m_PropertyBlock = block;
}

bool BaseRenderer::ApplyCustomProperties(CustomPropertyTarget& sheet, const ShaderPassProperties& pass, int) const
{
    if (m_PropertyBlock == nullptr)
        return false;
    if (!pass.UsesAny())
        return true;
    for (const CustomPropertyEntry& entry : m_PropertyBlock->GetEntries())
    {
        if (!pass.Uses(entry.nameID))
            continue;
        const float* values = m_PropertyBlock->GetValues(entry);
        // The three shapes are the ones AddFloat, AddVector and AddMatrix produce; the matrix is
        // copied back in the same linear order in which it was stored.
        if (entry.rows == 1 && entry.columns == 1)
            sheet.SetFloat(entry.nameID, values[0]);
        else if (entry.rows == 1 && entry.columns == 4)
            sheet.SetVector(entry.nameID, Vector4f(values[0], values[1], values[2], values[3]));
        else if (entry.rows == 4 && entry.columns == 4)
        {
            Matrix4x4f matrix;
            for (int i = 0; i < 16; ++i)
                matrix[i] = values[i];
            sheet.SetMatrix(entry.nameID, matrix);
        }
    }
    if (GfxDevice* device = GetGraphicsDevice())
        device->ClearTextureCombinerCache();
    return true;
}

void BaseRenderer::UpdateTransformInfoIfDirty()
{
    if (!IsTransformInfoDirty())
        return;
    // The flags are cleared after the call, so an override can still see which of them was set.
    UpdateTransformInfo();
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void BaseRenderer::GetWorldAABB(AABB& outBox)
{
    UpdateTransformInfoIfDirty();
    outBox = m_TransformInfo.worldAABB;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    if (index == -1)
    {
        m_LightmapIndex = kNoLightmap;
        return;
    }
    // 255 passes this check and equals kNoLightmap. Without the upper bound 300 would be cut to 8
    // bits and stored as lightmap 44.
    if (index < -1 || index > 255)
    {
        m_LightmapIndex = kNoLightmap;
        LogMessage("Lightmap index must be less than 256", 0, kBaseRendererFile, __LINE__, kLogModeError, 0);
        return;
    }
    m_LightmapIndex = static_cast<uint8_t>(index);
}
