#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kBaseRendererFile = "Runtime/Camera/BaseRenderer";
}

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

BaseRenderer::~BaseRenderer() = default;

void BaseRenderer::UpdateTransformInfoIfDirty()
{
    if (!IsTransformInfoDirty())
        return;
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
    if (index < -1 || index > 255)
    {
        m_LightmapIndex = kNoLightmap;
        LogMessage("Lightmap index must be less than 256", 0, kBaseRendererFile, __LINE__, kLogModeError, 0);
        return;
    }
    m_LightmapIndex = static_cast<uint8_t>(index);
}
