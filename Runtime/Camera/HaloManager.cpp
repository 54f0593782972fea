/*
 * Keeps a list of halo records and draws them for the current camera in a single strip. Lights
 * add, change and delete records by handle, while PostLoad enters the manager among the camera
 * renderables and prepares the material. When the render manager calls RenderNow, each record on a
 * layer the camera sees is moved into view space and written to a dynamic buffer, which is then
 * drawn once.
 */
#include "Runtime/Camera/HaloManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/HiddenMaterial.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Shaders/VertexChannels.h"
#include "core-math/Matrix4x4.h"

namespace
{
PPtr<Halvo::Material> gHaloMaterial;

void EnsureHaloMaterial()
{
    GetOrMakeHiddenMaterial(gHaloMaterial, [] { return GetBuiltinResource<Shader>("Internal-Halo.shader"); });
}

// Each channel, alpha included, scaled by (k + 1) / 256.
ColorRGBA32 ScaleColor(const ColorRGBA32& color, int k)
{
    // The added 1 lets k = 255 leave the colour unchanged (256 / 256); k = 127 turns 200 into 100.
    const int factor = k + 1;
    return ColorRGBA32(static_cast<uint8_t>((color.r * factor) >> 8), static_cast<uint8_t>((color.g * factor) >> 8),
                       static_cast<uint8_t>((color.b * factor) >> 8), static_cast<uint8_t>((color.a * factor) >> 8));
}
} // namespace

// The render manager was given a reference to this object, which must not outlive it.
HaloManager::~HaloManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(*this);
}

int HaloManager::GetClassID() const
{
    return CLASS_HaloManager;
}

void HaloManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    LevelGameManager::TransferTypeTree(transfer);
}

void HaloManager::PostLoad(int mode)
{
    LevelGameManager::PostLoad(mode);
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        // A second load must not draw the halos twice.
        manager->RemoveCameraRenderable(*this);
        manager->AddCameraRenderable(*this, kRenderQueue);
    }
    // RenderHalos does not make the material itself and draws nothing while it is null.
    EnsureHaloMaterial();
}

int HaloManager::AddHalo()
{
    HaloRecord record;
    record.position = Vector3f(0.0f, 0.0f, 0.0f);
    record.color = ColorRGBA32(0, 0, 0, 255);
    record.size = 1.0f;
    // Deleting keeps the order, so handles ascend and the last plus 1 is free among live records.
    // If 1, 2, 3 lose 2, the next is 4; if they lose 3, it is 3 again, so a deleted handle must
    // not be used any more.
    record.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    record.layers = 1;
    m_Halos.push_back(record);
    return record.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size,
                             uint32_t layers)
{
    for (HaloRecord& record : m_Halos)
    {
        if (record.handle != handle)
            continue;
        record.position = position;
        record.color = color;
        record.size = size;
        record.layers = layers;
        return;
    }
}

void HaloManager::DeleteHalo(int handle)
{
    for (std::vector<HaloRecord>::iterator it = m_Halos.begin(); it != m_Halos.end(); ++it)
    {
        if (it->handle == handle)
        {
            m_Halos.erase(it);
            return;
        }
    }
}

bool HaloManager::WriteHaloVertices(const Vector3f& p, const HaloRecord& halo, uint8_t* out)
{
    const float s = halo.size;
    // The camera looks along negative z, so this rejects a halo whose radius reaches past the
    // camera plane.
    if (p.z > -s)
        return false;
    ColorRGBA32 color = halo.color;
    // Fades the halo out before the cut above would make it vanish at once. With s = 2 and p.z =
    // -3, k is 127.5 rounded to 128, and the colour is scaled by 129 / 256. Size 0 cannot get
    // here, so the division holds.
    if (p.z > -2.0f * s)
    {
        // 0 where the disc touches the camera plane, 255 at two radii.
        const int k = static_cast<int>(std::lround(-255.0f * (p.z / s + 1.0f)));
        color = ScaleColor(color, k);
    }
    // The centre comes forward by a third of the radius, which makes a shallow cone: s = 2 at z =
    // -10 gives -9.334.
    const float cz = p.z + s * 0.333f;
    const ColorTexVertex centre = {p.x, p.y, cz, color, 0.5f, 0.5f};
    const ColorTexVertex rim[8] = {
        {p.x - s, p.y, p.z, color, 0.0f, 0.5f},     {p.x - s, p.y - s, p.z, color, 0.0f, 0.0f},
        {p.x, p.y - s, p.z, color, 0.5f, 0.0f},     {p.x + s, p.y - s, p.z, color, 1.0f, 0.0f},
        {p.x + s, p.y, p.z, color, 1.0f, 0.5f},     {p.x + s, p.y + s, p.z, color, 1.0f, 1.0f},
        {p.x, p.y + s, p.z, color, 0.5f, 1.0f},     {p.x - s, p.y + s, p.z, color, 0.0f, 1.0f},
    };
    // A fan of eight triangles around the centre as one strip; the doubled centres at both ends join
    // consecutive halos through degenerate triangles.
    ColorTexVertex strip[kVerticesPerHalo];
    // The vertices add up to 2 + 16 + 3 = 21. This must equal kVerticesPerHalo, as the whole array
    // is copied.
    int n = 0;
    strip[n++] = centre;
    strip[n++] = centre;
    for (const ColorTexVertex& point : rim)
    {
        strip[n++] = point;
        strip[n++] = centre;
    }
    strip[n++] = rim[0];
    strip[n++] = centre;
    strip[n++] = centre;
    std::memcpy(out, strip, sizeof(strip));
    return true;
}

void HaloManager::RenderHalos()
{
    if (m_Halos.empty())
        return;
    Halvo::Material* material = gHaloMaterial.Get();
    GfxDevice* device = GetGraphicsDevice();
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    if (material == nullptr || device == nullptr || camera == nullptr)
        return;
    Shader* shader = material->GetShader();
    DynamicVBO* vbo = device->GetDynamicVBO();
    if (vbo == nullptr)
        return;

    // The cap counts records before the layer test, so hidden ones use it up too. The chunk is
    // sized for all n, at most 3120 * 21 = 65520 vertices.
    const size_t n = std::min(m_Halos.size(), static_cast<size_t>(kMaxDrawnHalos));
    void* memory = nullptr;
    void* indices = nullptr;
    if (!vbo->GetChunk(kColorTexVertexChannels, static_cast<uint32_t>(kVerticesPerHalo * n), 0,
                       DynamicVBO::kDrawTriangleStrip, &memory, &indices))
        return;
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    const uint32_t mask = camera->GetCullingMask();
    uint8_t* write = static_cast<uint8_t*>(memory);
    uint32_t emitted = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const HaloRecord& halo = m_Halos[i];
        if ((halo.layers & mask) == 0)
            continue;
        if (WriteHaloVertices(view.MultiplyPoint3(halo.position), halo, write))
        {
            write += kVerticesPerHalo * sizeof(ColorTexVertex);
            ++emitted;
        }
    }
    // The chunk is already taken, so it is released even when no halo was written, before the
    // early return.
    vbo->ReleaseChunk(kVerticesPerHalo * emitted, 0);
    if (emitted == 0)
        return;

    // The vertices are already in view space, so the view matrix is replaced for this draw and
    // restored afterwards.
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    device->SetViewMatrix(Matrix4x4f());
    const ChannelAssignments* channels =
        material->SetPassWithShader(0, shader, shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
    if (channels != nullptr)
        vbo->DrawChunk(*channels);
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

Halvo::Material* GetHaloMaterial()
{
    return gHaloMaterial.Get();
}

void RegisterClass_HaloManager()
{
    if (Object::ClassIDToRecord(CLASS_LevelGameManager) == nullptr)
        RegisterClass_LevelGameManager();
    Object::RegisterClass(CLASS_HaloManager, CLASS_LevelGameManager, "HaloManager",
                          static_cast<int>(sizeof(HaloManager)), &ProduceObject<HaloManager>, false);
}
