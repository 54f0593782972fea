/*
 * Fades and draws lens flares for each camera. Lights write into a shared record list through
 * handles that are plain indices, and each added camera has a fade array parallel to that list, so
 * records are freed by a flag and not erased. A camera step hook leads through RenderCameraFlares
 * to RenderFlares, which first moves the current camera's fades by a visibility test and then
 * writes one quad per flare element in view space. A camera that was not added draws nothing.
 */
#include "Runtime/Camera/FlareManager.h"

#include <cmath>
#include <cstring>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/HiddenMaterial.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Shaders/VertexChannels.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Ray.h"

namespace
{
// A directional flare is blocked by anything this far along the light's way.
const float kDirectionalRayLength = 10000.0f;

PPtr<Halvo::Material> gFlareMaterial;

ShaderPropertyID FlareTextureID()
{
    static const ShaderPropertyID id = Glazework::PropertyNameToID("_FlareTexture");
    return id;
}

Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCamera() : nullptr;
}

bool InsideViewport(const Vector3f& p)
{
    return p.x > 0.0f && p.x < 1.0f && p.y > 0.0f && p.y < 1.0f;
}

// 1 when the camera sees the flare's light, else 0.
float VisibilityTarget(const Camera& camera, const FlareRecord& record, GameManager* physics)
{
    const Vector3f eye = camera.GetPosition();
    Ray ray;
    float length;
    if (record.directional)
    {
        // For a perspective camera this point projects where the flare is drawn, behind the camera.
        if (!InsideViewport(camera.WorldToViewportPoint(eye + record.position)))
            return 0.0f;
        ray = Ray(eye, -record.position);
        length = kDirectionalRayLength;
    }
    else
    {
        const Vector3f p = camera.WorldToViewportPoint(record.position);
        if (!(p.z < camera.GetFar()) || !InsideViewport(p))
            return 0.0f;
        const Vector3f delta = record.position - eye;
        length = Magnitude(delta);
        // A light exactly at the eye has no direction; the fixed axis avoids dividing by zero.
        ray = Ray(eye, length > 0.0f ? delta / length : Vector3f(0.0f, 0.0f, 1.0f));
    }
    // Colliders on ignored layers are masked out, so they cannot hide the flare. Without a physics
    // manager the viewport and far tests alone decide.
    if (physics != nullptr && physics->RaycastAny(ray, length, static_cast<int>(~record.ignoreLayers)))
        return 0.0f;
    return 1.0f;
}

// An instance id may name an object of another class, so the class id is checked before the cast.
Flare* ResolveFlare(InstanceID id)
{
    Object* object = id != 0 ? Object::FindObjectByID(id) : nullptr;
    return object != nullptr && object->GetClassID() == kFlareClassID ? static_cast<Flare*>(object) : nullptr;
}

Camera* CameraOf(Behaviour& behaviour)
{
    Halvo::GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponentExactType<Camera>() : nullptr;
}
} // namespace

// Picks the texture area of image k, pulled in by half a texel at shared edges so that filtering
// takes in less of the neighbours. WriteFlareVertices later turns v into 1 - v.
FlareImageRect GetFlareImageRect(int layout, int k, const Vector2f& halfTexel)
{
    const float htx = halfTexel.x;
    const float hty = halfTexel.y;
    FlareImageRect r;
    if (layout == 1)
    {
        if (k <= 0)
            r = {0.0f, 1.0f - htx, 0.0f, 0.5f - hty};
        else if (k == 1)
            r = {0.0f, 0.5f - htx, 0.5f, 0.75f - hty};
        else if (k == 2)
            r = {0.0f, 0.5f - htx, 0.75f, 1.0f - hty};
        else
        {
            // The small images fill two columns and four rows. For k = 6, j is 3, so column 1 and
            // row 1 give u 0.75 to 1 and v 0.625 to 0.75 before the inset.
            const int j = k - 3;
            const float column = static_cast<float>(j % 2);
            const float row = static_cast<float>(j / 2);
            r = {0.5f + column * 0.25f + htx, 0.5f + (column + 1.0f) * 0.25f - htx, 0.5f + row * 0.125f + hty,
                 0.5f + (row + 1.0f) * 0.125f - hty};
        }
        return r;
    }
    if (layout >= 2)
    {
        // Images are numbered row by row. Layout 4 gives g = 3, so k = 5 falls in column 2, row 1:
        // u 2/3 to 1 and v 1/3 to 2/3 before the inset.
        const int g = layout - 1;
        const float size = static_cast<float>(g);
        const float column = static_cast<float>(k % g);
        const float row = static_cast<float>(k / g);
        r = {column / size + htx, (column + 1.0f) / size - htx, row / size + hty, (row + 1.0f) / size - hty};
        return r;
    }
    // One large image above four small ones.
    if (k <= 0)
        return {htx, 1.0f - htx, hty, 0.5f - hty};
    const int j = k - 1;
    const float column = static_cast<float>(j % 2);
    const float row = static_cast<float>(j / 2);
    r = {column * 0.5f + htx, (column + 1.0f) * 0.5f - htx, 0.5f + row * 0.25f + hty, 0.5f + (row + 1.0f) * 0.25f - hty};
    return r;
}

// Reuses the first freed slot before growing the list. Both paths also touch every camera's fades,
// so each array keeps one entry per record at the same index.
int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (m_Flares[i].used)
            continue;
        m_Flares[i].used = true;
        // The slot's last light may have left a fade behind; clearing it starts the new flare
        // dark.
        for (CameraFades::value_type& entry : m_Cameras)
            entry.second[i] = 0.0f;
        return static_cast<int>(i);
    }
    FlareRecord record;
    record.color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    record.position = Vector3f(0.0f, 0.0f, 0.0f);
    record.flare = 0;
    // As all layers are ignored too, Update passes this record over until UpdateFlare supplies
    // other masks.
    record.layers = 0xFFFFFFFFu;
    record.ignoreLayers = 0xFFFFFFFFu;
    record.brightness = 0.0f;
    record.directional = false;
    record.used = true;
    m_Flares.push_back(record);
    for (CameraFades::value_type& entry : m_Cameras)
        entry.second.push_back(0.0f);
    return static_cast<int>(m_Flares.size() - 1);
}

// Leaves the fades alone, so a moving light keeps its progress. Handles outside the list, such as
// -1, are ignored.
void FlareManager::UpdateFlare(int handle, InstanceID flare, const Vector3f& position, bool directional,
                               float brightness, const ColorRGBAf& color, uint32_t layers, uint32_t ignoreLayers)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Flares.size())
        return;
    FlareRecord& record = m_Flares[static_cast<size_t>(handle)];
    record.flare = flare;
    record.position = position;
    record.directional = directional;
    record.brightness = brightness;
    record.color = color;
    record.layers = layers;
    record.ignoreLayers = ignoreLayers;
}

// Erasing the element would shift later records away from their handles and from the cameras'
// fades, so the slot is just marked free.
void FlareManager::DeleteFlare(int handle)
{
    if (handle >= 0 && static_cast<size_t>(handle) < m_Flares.size())
        m_Flares[static_cast<size_t>(handle)].used = false;
}

void FlareManager::AddCamera(const Camera& camera)
{
    m_Cameras[&camera].assign(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(const Camera& camera)
{
    m_Cameras.erase(&camera);
}

const std::vector<float>* FlareManager::GetFades(const Camera& camera) const
{
    CameraFades::const_iterator found = m_Cameras.find(&camera);
    return found != m_Cameras.end() ? &found->second : nullptr;
}

// While the game runs, each call moves the fades by a full delta time. RenderFlares already calls
// it for every draw, so a further call would speed up the fading.
void FlareManager::Update()
{
    Camera* camera = CurrentCamera();
    if (camera == nullptr)
        return;
    CameraFades::iterator found = m_Cameras.find(camera);
    if (found == m_Cameras.end())
        return;
    std::vector<float>& fades = found->second;

    // Outside play a flare snaps fully on or off.
    float up = 3.0f;
    // Both steps are larger than the whole fade range, so the clamps below land exactly on 0 or 1.
    float down = 1.5f;
    if (IsGameRunning())
    {
        TimeManager* time = GetTimeManager();
        // A delta of 0.02 gives steps of 0.06 up and 0.03 down, so fading out takes twice as long.
        // Without a time manager both are 0 and the fades hold.
        up = 3.0f * (time != nullptr ? time->GetDeltaTime() : 0.0f);
        down = up * 0.5f;
    }
    GameManager* physics = static_cast<GameManager*>(GetManagerFromTable(ManagerTable::kPhysicsManager));
    const size_t count = std::min(fades.size(), m_Flares.size());
    for (size_t i = 0; i < count; ++i)
    {
        const FlareRecord& record = m_Flares[i];
        if (!record.used || (record.layers & ~record.ignoreLayers) == 0)
            continue;
        const float target = VisibilityTarget(*camera, record, physics);
        float& fade = fades[i];
        if (target > fade)
            fade = std::min(fade + up, 1.0f);
        else if (target < fade)
            fade = std::max(fade - down, 0.0f);
    }
}

// Puts all elements in the plane at q's depth. The output must have room for four vertices per
// element. The flare is not const because its half texel is cached here.
void FlareManager::WriteFlareVertices(Flare& flare, const Vector3f& q, float intensity, const FlareRecord& record,
                                      uint8_t* out)
{
    if (flare.m_HalfTexel.x == -1.0f)
    {
        Texture* texture = flare.m_FlareTexture.Get();
        flare.m_HalfTexel = texture != nullptr
                                ? Vector2f(0.5f * texture->GetTexelSizeX(), 0.5f * texture->GetTexelSizeY())
                                : Vector2f(0.0f, 0.0f);
    }
    // The unit direction from the view axis to the light turns rotated elements. Close to the axis
    // it is undefined, so it stays (1, 0) and no division by almost zero happens.
    const float planar = q.x * q.x + q.y * q.y;
    Vector2f d(1.0f, 0.0f);
    if (planar > 0.00001f)
    {
        const float length = std::sqrt(planar);
        d = Vector2f(q.x / length, q.y / length);
    }
    if (flare.m_UseFog)
    {
        RenderSettings* settings = GetRenderSettings();
        if (settings != nullptr)
            intensity *= 1.0f - settings->CalcFogFactor(q.z);
    }

    ColorTexVertex* v = reinterpret_cast<ColorTexVertex*>(out);
    for (const FlareElement& element : flare.m_Elements)
    {
        const FlareImageRect r = GetFlareImageRect(flare.m_TextureLayout, element.imageIndex, flare.m_HalfTexel);
        // Growing with depth cancels the perspective division, so the size on screen does not
        // depend on distance. View z is negative in front of the camera, and so is h: size 10 at z
        // = -5 gives -0.5, which puts v[0] at the upper right.
        float h = element.size * q.z * 0.01f;
        if (element.zoom)
            h *= intensity;
        float a = h;
        float b = h;
        if (element.rotate)
        {
            // Corners of a plain quad lie about 1.414 h from its centre, so 1.4 nearly keeps the
            // size while one diagonal turns onto the flare line. For d = (1, 0) the corners lie
            // straight left, right, above and below.
            a = 1.4f * h * d.y;
            b = 1.4f * h * d.x;
        }
        // With q.x = 2, an element at position 1.5 lands at x = -1, past the centre.
        const float cx = (1.0f - element.position) * q.x;
        const float cy = (1.0f - element.position) * q.y;
        const float cz = q.z;

        ColorRGBAf c = element.color;
        float scale = intensity;
        if (element.useLightColor)
        {
            c = ColorRGBAf(c.r * record.color.r, c.g * record.color.g, c.b * record.color.b, c.a * record.color.a);
            // An element that takes the light's colour without fading keeps full strength,
            // whatever the brightness, fog or fade. Elements with their own colour keep the
            // intensity as scale.
            scale = element.fade ? intensity : 1.0f;
        }
        const ColorRGBA32 color(ColorRGBAf(c.r * scale, c.g * scale, c.b * scale, c.a * scale));

        v[0] = ColorTexVertex{cx - b, cy - a, cz, color, r.uMax, 1.0f - r.vMin};
        v[1] = ColorTexVertex{cx + a, cy - b, cz, color, r.uMin, 1.0f - r.vMin};
        v[2] = ColorTexVertex{cx + b, cy + a, cz, color, r.uMin, 1.0f - r.vMax};
        v[3] = ColorTexVertex{cx - a, cy + b, cz, color, r.uMax, 1.0f - r.vMax};
        v += 4;
    }
}

// The material pass must already be set, and channels must come from it.
void FlareManager::DrawFlare(Flare& flare, const Vector3f& q, float intensity, const FlareRecord& record,
                             const ChannelAssignments& channels)
{
    GfxDevice* device = GetGraphicsDevice();
    DynamicVBO* vbo = device != nullptr ? device->GetDynamicVBO() : nullptr;
    const uint32_t vertices = static_cast<uint32_t>(4 * flare.m_Elements.size());
    if (vbo == nullptr || vertices == 0)
        return;
    void* memory = nullptr;
    void* indices = nullptr;
    if (!vbo->GetChunk(kColorTexVertexChannels, vertices, 0, DynamicVBO::kDrawQuads, &memory, &indices))
        return;
    WriteFlareVertices(flare, q, intensity, record, static_cast<uint8_t*>(memory));
    vbo->ReleaseChunk(vertices, 0);
    vbo->DrawChunk(channels);
}

// Without the material or the device this returns before Update, so fades stand still while
// nothing can be drawn.
void FlareManager::RenderFlares()
{
    Halvo::Material* material = GetFlareMaterial();
    GfxDevice* device = GetGraphicsDevice();
    if (material == nullptr || device == nullptr)
        return;
    Shader* shader = material->GetShader();
    Update();
    Camera* camera = CurrentCamera();
    if (camera == nullptr)
        return;
    CameraFades::const_iterator found = m_Cameras.find(camera);
    if (found == m_Cameras.end())
        return;
    const std::vector<float>& fades = found->second;

    // The projection stays the camera's: flares are placed in view space.
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    // The loop below must not return early, or the device would keep the replaced view matrix.
    const Matrix4x4f savedView = device->GetViewMatrix();
    device->SetViewMatrix(Matrix4x4f());

    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    const float nearPlane = camera->GetNear();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    Texture* bound = nullptr;
    const ChannelAssignments* channels = nullptr;
    const size_t count = std::min(fades.size(), m_Flares.size());
    for (size_t i = 0; i < count; ++i)
    {
        const FlareRecord& record = m_Flares[i];
        if (!record.used || fades[i] <= 0.0f)
            continue;
        Flare* flare = ResolveFlare(record.flare);
        Texture* texture = flare != nullptr ? flare->m_FlareTexture.Get() : nullptr;
        if (texture == nullptr)
            continue;
        // A directional flare sits twice the near distance away, where the light comes from.
        const Vector3f q = record.directional ? view.MultiplyVector3(-record.position * (2.0f * nearPlane))
                                              : view.MultiplyPoint3(record.position);
        // The pass is set after the global texture so that it can pick it up, and again only when
        // the texture changes. bound starts null, so the first drawable flare sets it. If no
        // channels come back, flares are skipped until the texture changes.
        if (texture != bound)
        {
            Glazework::GetGlobalProperties()->SetTexture(FlareTextureID(), texture);
            channels = material->SetPassWithShader(0, shader, subShader);
            bound = texture;
        }
        if (channels != nullptr)
            DrawFlare(*flare, q, record.brightness * fades[i], record, *channels);
    }
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

FlareManager& GetFlareManager()
{
    static FlareManager manager;
    return manager;
}

Halvo::Material* GetFlareMaterial()
{
    // Only drawing needs it; tried again on each draw while the shader is missing.
    return GetOrMakeHiddenMaterial(gFlareMaterial,
                                   [] { return GetBuiltinResource<Shader>("Internal-Flare.shader"); });
}

FlareLayer::~FlareLayer() {}

int FlareLayer::GetClassID() const
{
    return CLASS_FlareLayer;
}

void FlareLayer::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

// The entry starts at zeros, so flares fade in afresh whenever the layer is added.
void FlareLayer::AddToManager()
{
    if (Camera* camera = CameraOf(*this))
        GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    if (Camera* camera = CameraOf(*this))
        GetFlareManager().RemoveCamera(*camera);
}

// Reads all hooks, changes one and writes them back, so steps set by others are kept.
void FlareLayer::InitializeClass()
{
    CameraStepHooks hooks = GetCameraStepHooks();
    hooks.renderFlares = &RenderCameraFlares;
    SetCameraStepHooks(hooks);
}

void FlareLayer::CleanupClass()
{
    CameraStepHooks hooks = GetCameraStepHooks();
    // A different hook set in the meantime is left in place.
    if (hooks.renderFlares == &RenderCameraFlares)
    {
        hooks.renderFlares = nullptr;
        SetCameraStepHooks(hooks);
    }
}

// The layer is looked up on the given camera, but RenderFlares draws for the render manager's
// current one, so both must be the same camera here.
void RenderCameraFlares(Camera& camera)
{
    Halvo::GameObject* gameObject = camera.GetGameObjectPtr();
    FlareLayer* layer = gameObject != nullptr ? gameObject->QueryComponentExactType<FlareLayer>() : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        GetFlareManager().RenderFlares();
}

void RegisterClass_FlareLayer()
{
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(CLASS_FlareLayer, CLASS_Behaviour, "FlareLayer", static_cast<int>(sizeof(FlareLayer)),
                          &ProduceObject<FlareLayer>, false);
}
