/*
 * Puts a renderer's own property values into a material's sheet just before it is drawn, and steps
 * through the render manager's camera renderables in key order between passes. The overrides are
 * replayed through a small adapter that forwards floats, vectors and matrices to the sheet. The
 * walk keeps its place from one DrawUpTo to the next, so Begin comes first and an entry once
 * passed is not visited again.
 */
#include "Runtime/Camera/RenderLoops/RendererOverrides.h"

#include "External/glazework/Library/PropertySheet.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The renderer's overrides into the material's sheet.
class SheetPropertyTarget : public CustomPropertyTarget
{
public:
    explicit SheetPropertyTarget(Glazework::PropertySheet& sheet) : m_Sheet(sheet) {}
    void SetFloat(uint32_t nameID, float value) override { m_Sheet.SetFloat(static_cast<ShaderPropertyID>(nameID), value); }
    void SetVector(uint32_t nameID, const Vector4f& value) override
    {
        m_Sheet.SetVector(static_cast<ShaderPropertyID>(nameID), value);
    }
    void SetMatrix(uint32_t nameID, const Matrix4x4f& value) override
    {
        // A matrix override fills four consecutive vector rows of the sheet under its own name's id.
        m_Sheet.SetFloatArray(static_cast<ShaderPropertyID>(nameID), 16, value.GetPtr());
    }

private:
    Glazework::PropertySheet& m_Sheet;
};
} // namespace

bool ApplyRendererOverrides(const BaseRenderer& renderer, Halvo::Material& material, int passIndex)
{
    const CustomPropertyBlock* block = renderer.GetCustomProperties();
    if (block == nullptr)
        return false;
    Glazework::PropertySheet* sheet = material.GetWritableProperties();
    if (sheet == nullptr)
        return false;
    ShaderPassProperties pass;
    for (const CustomPropertyEntry& entry : block->GetEntries())
        pass.usedNameIDs.push_back(entry.nameID);
    SheetPropertyTarget target(*sheet);
    return renderer.ApplyCustomProperties(target, pass, passIndex);
}

void CameraRenderableWalk::Begin()
{
    RenderManager* renderManager = GetRenderManagerPtr();
    m_Renderables = renderManager != nullptr ? &renderManager->GetCameraRenderables() : nullptr;
    if (m_Renderables != nullptr)
        m_Next = m_Renderables->begin();
}

// Stopping at the first key past the limit relies on ascending keys. With firstQueue 1000 and
// limit 2000, key 500 is stepped over undrawn, 1500 is drawn, and 2000 is drawn if inclusive,
// otherwise left for a later call.
void CameraRenderableWalk::DrawUpTo(int firstQueue, int limit, bool inclusive)
{
    if (m_Renderables == nullptr)
        return;
    while (m_Next != m_Renderables->end())
    {
        const int key = m_Next->first;
        if (inclusive ? key > limit : key >= limit)
            break;
        CameraRenderable* renderable = m_Next->second;
        // Moves on before drawing, so skipped and null entries are consumed too.
        ++m_Next;
        if (key >= firstQueue && renderable != nullptr)
            renderable->RenderNow();
    }
}
