/*
 * Turns an emitter's particles into textured quads and draws them. Loading builds a table of
 * sprite-sheet frames; each update marks the renderer visible or not and its bounds stale; the
 * bounds pass then derives a local and a world box from the emitter's extents. Drawing chooses the
 * matrix that takes particles to camera space, lets GenerateQuads fill a chunk of the dynamic
 * buffer, and submits it under identity matrices. The emitter is looked up afresh at each of these
 * steps, so none of them relies on a pointer kept from an earlier one.
 */
#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"

namespace
{
const char* const kFile = "Runtime/Filters/Particles/ParticleRenderer.cpp";

// The sort's scratch: one program-wide pair buffer and particle buffer, grown when too small.
struct SortKey
{
    float key;
    uint32_t index;
};
std::vector<SortKey> gSortKeys;
std::vector<Particle> gSortScratch;

// NaN sorts last, so the comparison stays a strict weak order whatever the positions hold.
inline bool KeyLess(const SortKey& a, const SortKey& b)
{
    return a.key < b.key || (b.key != b.key && a.key == a.key);
}

// Offsets only x and y, so a corner keeps the depth of its centre and the quad stays parallel to
// the view plane.
inline Vector3f Corner(const Vector3f& c, float x, float y)
{
    return Vector3f(c.x + x, c.y + y, c.z);
}

inline void WriteVertex(ParticleVertex& out, const Vector3f& position, uint32_t color, float u, float v)
{
    out.position = position;
    out.normal = Vector3f(0.0f, 0.0f, 1.0f);
    out.color = color;
    out.u = u;
    out.v = v;
}

struct Sheet
{
    const ParticleUVFrame* frames;
    int frameCount;
    float cycles; // N as a float
};

// The corners arrive as top left, top right, bottom right, bottom left of the texture. The frame
// follows the life already spent: with 4 frames and 2 cycles, sheet.cycles is 8, so a particle
// with a quarter of its energy left has step 0.75 * 8 = 6 and shows frame 6 % 4 = 2. At zero
// energy, step is 8 and the modulo wraps to frame 0, which keeps the index inside the table.
inline void WriteQuad(ParticleVertex* out, const Particle& p, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                      const Vector3f& d, const Sheet& sheet)
{
    const uint32_t color = p.color.GetUInt32();
    if (sheet.frameCount < 1)
    {
        WriteVertex(out[0], a, color, 0.0f, 1.0f);
        WriteVertex(out[1], b, color, 1.0f, 1.0f);
        WriteVertex(out[2], c, color, 1.0f, 0.0f);
        WriteVertex(out[3], d, color, 0.0f, 0.0f);
        return;
    }
    float t = p.energy / p.initialEnergy;
    t = t > 1.0f ? 1.0f : t;
    // Written as a negation so that NaN, as from 0 / 0 energies, also becomes 0; converting NaN to
    // int below would be undefined.
    if (!(t >= 0.0f))
        t = 0.0f;
    const float step = (1.0f - t) * sheet.cycles;
    const int k = static_cast<int>(step) % sheet.frameCount;
    const ParticleUVFrame& f = sheet.frames[k];
    WriteVertex(out[0], a, color, f.u, f.v + f.height);
    WriteVertex(out[1], b, color, f.u + f.width, f.v + f.height);
    WriteVertex(out[2], c, color, f.u + f.width, f.v);
    WriteVertex(out[3], d, color, f.u, f.v);
}
} // namespace

// The frame table starts out null because BuildUVFrames and the destructor both free whatever the
// pointer holds.
ParticleRenderer::ParticleRenderer(MemoryLabel label)
    : Renderer(label, kRendererLegacyParticle), m_NumFrames(0), m_Frames(nullptr)
{
    m_StretchParticles = kBillboard;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_XTile = 1;
    m_YTile = 1;
    m_Cycles = 1.0f;
    m_CameraVelocityScale = 0.0f;
    // Outside the scene until the emitter has particles.
    m_Renderable = false;
}

ParticleRenderer::~ParticleRenderer()
{
    std::free(m_Frames);
}

int ParticleRenderer::GetClassID() const
{
    return CLASS_ParticleRenderer;
}

// Restores the stored settings only. The frame table still reflects the old tile counts until
// BuildUVFrames runs again.
void ParticleRenderer::Reset()
{
    Renderer::Reset();
    m_StretchParticles = kBillboard;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_XTile = 1;
    m_YTile = 1;
    m_Cycles = 1.0f;
    m_CameraVelocityScale = 0.0f;
}

void ParticleRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // The negated comparison catches NaN as well as negative values. A limit of 0 caps each quad
    // to no size in a perspective or orthographic view.
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0.0f;
    if (m_XTile <= 1)
        m_XTile = 1;
    if (m_YTile <= 1)
        m_YTile = 1;
    if (!(m_Cycles > 0.0f))
        m_Cycles = 0.0f;
}

void ParticleRenderer::PostLoad(int mode)
{
    Renderer::PostLoad(mode);
    // Runs after the tile counts have been read, since the table is derived from them and is not
    // stored in the file.
    BuildUVFrames();
}

void ParticleRenderer::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleRenderer::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleRenderer::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleRenderer::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(2);
    Transfer(transfer);
    transfer.EndTransfer();
}

// May be called again after the tile counts change: the old table is released first. The counts
// are raised to at least 1 here too, because they are divisors below.
void ParticleRenderer::BuildUVFrames()
{
    if (m_XTile <= 0)
        m_XTile = 1;
    if (m_YTile <= 0)
        m_YTile = 1;
    std::free(m_Frames);
    m_Frames = nullptr;
    m_NumFrames = 0;
    // Multiplied in 64 bits, as two large tile counts overflow an int: 65536 by 65536 is already
    // 2^32.
    const int64_t frames = static_cast<int64_t>(m_XTile) * static_cast<int64_t>(m_YTile);
    // A single frame needs no table; with a frame count of 0, WriteQuad maps the whole texture.
    if (frames == 1)
        return;
    int count = static_cast<int>(std::min<int64_t>(frames, kMaxUVFrames));
    if (frames > kMaxUVFrames)
        LogMessage("The particle renderer's sprite sheet has more than 65536 frames (x Tile times y Tile); only "
                   "the first 65536 are used.",
                   0, kFile, __LINE__, kLogModeError, GetInstanceID());
    m_Frames = static_cast<ParticleUVFrame*>(std::malloc(sizeof(ParticleUVFrame) * static_cast<size_t>(count)));
    // The count is still 0 here, so a failed allocation falls back to the whole texture instead of
    // indexing a null table.
    if (m_Frames == nullptr)
        return;
    m_NumFrames = count;
    const float width = 1.0f / static_cast<float>(m_XTile);
    const float height = 1.0f / static_cast<float>(m_YTile);
    for (int i = 0; i < count; ++i)
    {
        const int column = i % m_XTile;
        const int row = i / m_XTile;
        m_Frames[i].u = static_cast<float>(column) * width;
        // Frames run left to right from the top row down, while v grows upwards. On a 4 by 2
        // sheet, frame 0 gets v 0.5, and frame 5 (column 1, row 1) gets u 0.25 and v 0.
        m_Frames[i].v = (1.0f - height) - static_cast<float>(row) * height;
        m_Frames[i].width = width;
        m_Frames[i].height = height;
    }
}

ParticleEmitter* ParticleRenderer::FindEmitter() const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<ParticleEmitter*>(gameObject->FindComponentDerivedFrom(CLASS_ParticleEmitter))
                                 : nullptr;
}

void ParticleRenderer::UpdateRenderer()
{
    ParticleEmitter* emitter = FindEmitter();
    if (emitter == nullptr)
        SetPendingUpdate(false);
    else
    {
        // Stored directly: the pending pass is running this renderer and must not queue it again.
        const bool hasParticles = !emitter->GetParticles().empty();
        m_Renderable = hasParticles;
        if (hasParticles)
            SetBoundsDirty();
    }
    Renderer::UpdateRenderer();
}

// Uses the tail formula of the stretched branch in GenerateQuads, on the particle's own velocity.
// The two must change together, or tails could leave the box.
void ParticleRenderer::ExtendBoundsForStretch(const ParticleEmitter& emitter, MinMaxBox& box) const
{
    for (const Particle& p : emitter.GetParticles())
    {
        const float speed2 = SqrMagnitude(p.velocity);
        // Skips particles that barely move, which would divide by almost zero, and those whose
        // speed is NaN.
        if (!(speed2 > 0.00001f))
            continue;
        // Here s is a time, not a length: at speed 4, size 1, length scale 2 and velocity scale
        // 0.1 it is 0.1 + 2 / 4 = 0.6, so the tail lies 2.4 units behind. That is velocity scale
        // times speed plus length scale times size.
        const float s = m_VelocityScale + m_LengthScale * p.size / std::sqrt(speed2);
        box.Encapsulate(p.position - p.velocity * s);
    }
}

void ParticleRenderer::UpdateTransformInfo()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransformPtr() : nullptr;
    // The matrix and the bounds have separate dirty flags, so moving particles refresh the boxes
    // without fetching the matrix again.
    if (m_TransformDirty)
    {
        m_TransformInfo.invScale = 1.0f;
        if (transform != nullptr)
            m_TransformInfo.transformType = transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix);
        else
        {
            m_TransformInfo.worldMatrix.SetIdentity();
            m_TransformInfo.transformType = 0;
        }
    }
    if (!m_BoundsDirty)
        return;
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    ParticleEmitter* emitter = FindEmitter();
    const ParticleEmitterInfo* info = emitter != nullptr ? &emitter->GetInfo() : nullptr;
    MinMaxBox box(info != nullptr ? info->boundsMin : zero, info != nullptr ? info->boundsMax : zero);
    if (info != nullptr && m_StretchParticles == kStretched)
        ExtendBoundsForStretch(*emitter, box);
    // One sum tests three components: an infinity or NaN in any of them leaves the sum non-finite,
    // even when opposite infinities meet.
    if (info == nullptr || box.IsEmpty() || !std::isfinite(box.m_Min.x + box.m_Min.y + box.m_Min.z) ||
        !std::isfinite(box.m_Max.x + box.m_Max.y + box.m_Max.z))
    {
        // No emitter or no bounds to show: an empty box rather than infinite or undefined extents.
        m_TransformInfo.localAABB = AABB(zero, zero);
        m_TransformInfo.worldAABB = AABB(zero, zero);
        return;
    }
    // Half the diagonal of a square of side 1. A quad of size 2 reaches 2 * 0.7071 = 1.41 from its
    // centre to a corner, so this padding holds it at any rotation.
    const float pad = info->grownSizeLimit * 0.70710677f;
    const Vector3f padding(pad, pad, pad);
    const AABB padded(MinMaxBox(box.m_Min - padding, box.m_Max + padding));
    Vector3f position = zero;
    Quaternionf rotation = Quaternionf::identity();
    if (transform != nullptr)
    {
        position = transform->GetPosition();
        rotation = transform->GetRotation();
    }
    // The emitter's extents are in the space it simulates in, so that box is taken as it is and
    // the other derived from it. Only position and rotation are used, matching the scale-free
    // matrix in Render.
    if (info->inWorldSpace)
    {
        m_TransformInfo.worldAABB = padded;
        InverseTransformAABB(padded, position, rotation, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = padded;
        TransformAABBByPositionRotation(padded, position, rotation, m_TransformInfo.worldAABB);
    }
}

void ParticleRenderer::SortParticles(Particle* particles, uint32_t count, const Matrix4x4f& mv)
{
    // The buffers never shrink and may hold leftovers beyond count, so the sort and the copies
    // below stop at count.
    if (gSortKeys.size() < count)
        gSortKeys.resize(count);
    if (gSortScratch.size() < count)
        gSortScratch.resize(count);
    // The row of the matrix that yields camera-space z. Its translation is left out because it
    // would add the same amount to each key. The camera looks down negative z, so ascending keys
    // put depth -10 before -2, the farther particle first.
    const float kx = mv.m_Data[2], ky = mv.m_Data[6], kz = mv.m_Data[10];
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector3f& p = particles[i].position;
        gSortKeys[i].key = kx * p.x + ky * p.y + kz * p.z;
        gSortKeys[i].index = i;
    }
    std::stable_sort(gSortKeys.begin(), gSortKeys.begin() + count, &KeyLess);
    // Only the small keys are sorted; the particles are then gathered into scratch, since
    // reordering in place would overwrite some before they are read.
    for (uint32_t i = 0; i < count; ++i)
        gSortScratch[i] = particles[gSortKeys[i].index];
    // This reorders the emitter's own array, so the new order outlasts the draw.
    std::copy(gSortScratch.begin(), gSortScratch.begin() + count, particles);
}

// The buffer at out must have room for four vertices per particle. The camera velocity has to be
// in the space the particles are simulated in, because it is subtracted from their velocities;
// forward matters only to the vertical mode.
uint32_t ParticleRenderer::GenerateQuads(ParticleRenderer& renderer, ParticleEmitter& emitter, const Matrix4x4f& mv,
                                         const Vector3f& cameraVelocity, bool orthographic, float sizeFactor,
                                         const Vector3f& forward, ParticleVertex* out)
{
    ParticleArray& particles = emitter.GetParticles();
    const uint32_t count = static_cast<uint32_t>(particles.size());
    const int mode = renderer.m_StretchParticles;
    if (mode == kSortedBillboard)
        SortParticles(particles.data(), count, mv);

    Sheet sheet;
    sheet.frames = renderer.m_Frames;
    sheet.frameCount = renderer.m_NumFrames;
    // The number of frames played over a whole life, cut to an integer: 1.5 cycles of 3 frames
    // give 4, not 4.5.
    sheet.cycles = sheet.frameCount >= 1
                       ? static_cast<float>(static_cast<int>(renderer.m_Cycles * static_cast<float>(sheet.frameCount)))
                       : 0.0f;
    // The cap at a camera-space depth z (negative in front of the camera).
    auto limitAt = [orthographic, sizeFactor](float z) { return orthographic ? sizeFactor : z * sizeFactor; };

    const Particle* p = particles.data();
    ParticleVertex* v = out;
    if (mode == kBillboard || mode == kSortedBillboard)
    {
        bool rotated = false;
        for (uint32_t i = 0; i < count; ++i, v += 4)
        {
            const Vector3f c = mv.MultiplyPoint3(p[i].position);
            const float h = 0.5f * std::min(p[i].size, limitAt(c.z));
            // Stays set from the first rotated particle on, so an emitter without rotation never
            // pays for sine and cosine. Later particles with rotation 0 get the same corners from
            // the general form, as co is then h and si is 0.
            rotated = rotated || p[i].rotation != 0.0f;
            if (!rotated)
            {
                WriteQuad(v, p[i], Corner(c, -h, h), Corner(c, h, h), Corner(c, h, -h), Corner(c, -h, -h), sheet);
                continue;
            }
            const float co = std::cos(p[i].rotation) * h;
            const float si = std::sin(p[i].rotation) * h;
            // A quarter turn has co 0 and si h, which moves the top left corner to (h, h):
            // positive angles turn clockwise on screen.
            WriteQuad(v, p[i], Corner(c, si - co, si + co), Corner(c, co + si, co - si), Corner(c, co - si, -si - co),
                      Corner(c, -co - si, si - co), sheet);
        }
        return count * 4;
    }
    if (mode == kHorizontalBillboard || mode == kVerticalBillboard)
    {
        // The horizontal mode spans the x and z axes of the space the particles live in.
        Vector3f right(1.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
        if (mode == kVerticalBillboard)
        {
            // Perpendicular to the view direction within the ground plane: forward (0, 0, 1) gives
            // (1, 0, 0). Looking straight up or down leaves no such direction, and the zero vector
            // then collapses the quads to no width.
            const Vector3f flat(forward.z, 0.0f, -forward.x);
            const float length = Magnitude(flat);
            right = length > 0.00001f ? flat / length : Vector3f(0.0f, 0.0f, 0.0f);
            up = Vector3f(0.0f, 1.0f, 0.0f);
        }
        bool rotated = false;
        for (uint32_t i = 0; i < count; ++i, v += 4)
        {
            const Vector3f c = mv.MultiplyPoint3(p[i].position);
            rotated = rotated || p[i].rotation != 0.0f;
            Vector3f r = right, u = up;
            float h;
            // The cap is read half a diagonal beyond the centre: at depth -10 and size 2 that is
            // -11.41, so a factor of -0.1 allows 1.14 rather than 1. Once a rotated particle has
            // been met, the centre's own depth is used.
            if (!rotated)
                h = 0.5f * std::min(p[i].size, limitAt(c.z - 0.70710677f * p[i].size));
            else
            {
                h = 0.5f * std::min(p[i].size, limitAt(c.z));
                const float co = std::cos(p[i].rotation), si = std::sin(p[i].rotation);
                // Turns both axes within their plane, keeping them perpendicular and of equal
                // length.
                r = right * co + up * si;
                u = up * co - right * si;
            }
            r *= h;
            u *= h;
            const Vector3f& q = p[i].position;
            // The corners are laid out in particle space and then transformed, so the quad keeps
            // its plane while the camera turns.
            WriteQuad(v, p[i], mv.MultiplyPoint3(q - r + u), mv.MultiplyPoint3(q + r + u), mv.MultiplyPoint3(q + r - u),
                      mv.MultiplyPoint3(q - r - u), sheet);
        }
        return count * 4;
    }
    // The stretched modes.
    const Vector3f cameraShare = cameraVelocity * renderer.m_CameraVelocityScale;
    for (uint32_t i = 0; i < count; ++i, v += 4)
    {
        const Vector3f rel = p[i].velocity - cameraShare;
        const float speed2 = SqrMagnitude(rel);
        // With almost no relative speed the stretch is 0, both ends coincide and the quad covers
        // no area in either stretched mode.
        const float s = speed2 > 0.00001f ? renderer.m_VelocityScale + renderer.m_LengthScale * p[i].size / std::sqrt(speed2)
                                          : 0.0f;
        const Vector3f p0 = mv.MultiplyPoint3(p[i].position);
        if (mode == kStretchedForward)
        {
            const Vector3f p1 = mv.MultiplyPoint3(p[i].position + rel * s);
            const float h = 0.5f * std::min(p[i].size, limitAt(p1.z));
            float dx = p1.x - p0.x, dy = p1.y - p0.y;
            // A streak pointing along the view has almost no length on screen; the x axis stands
            // in for its direction, which avoids dividing by zero.
            if (dx * dx + dy * dy < 0.00001f)
            {
                dx = 1.0f;
                dy = 0.0f;
            }
            // Turns the screen direction by 90 degrees and scales it to the half width: (3, 4)
            // with h 1 gives (-0.8, 0.6).
            const float scale = h / std::sqrt(dx * dx + dy * dy);
            const float nx = -dy * scale, ny = dx * scale;
            WriteQuad(v, p[i], Corner(p0, nx, ny), Corner(p1, nx, ny), Corner(p1, -nx, -ny), Corner(p0, -nx, -ny), sheet);
        }
        else
        {
            // The streak trails behind the particle here. Mode values not handled above also take
            // this branch.
            const Vector3f p1 = mv.MultiplyPoint3(p[i].position - rel * s);
            const float h = 0.5f * std::min(p[i].size, limitAt(p1.z));
            const Vector3f d = p0 - p1;
            // The x and y of the cross product of the line from the eye to the particle with the
            // streak. The width is thus laid across both, turning the streak's broad side to the
            // eye under perspective.
            float wx = p0.y * d.z - p0.z * d.y, wy = p0.z * d.x - p0.x * d.z;
            const float length = std::sqrt(wx * wx + wy * wy);
            if (length > 0.0f)
            {
                wx *= h / length;
                wy *= h / length;
            }
            else
                wx = wy = 0.0f;
            WriteQuad(v, p[i], Corner(p0, wx, wy), Corner(p1, wx, wy), Corner(p1, -wx, -wy), Corner(p0, -wx, -wy), sheet);
        }
    }
    return count * 4;
}

void ParticleRenderer::Render(int, const ChannelAssignments& channels)
{
    ParticleEmitter* emitter = FindEmitter();
    if (emitter == nullptr || emitter->GetParticles().empty())
        return;
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    GfxDevice* device = GetGraphicsDevice();
    if (camera == nullptr || device == nullptr)
        return;
    DynamicVBO* vbo = device->GetDynamicVBO();
    if (vbo == nullptr)
        return;

    Vector3f forward(0.0f, 0.0f, 1.0f);
    Transform* cameraTransform = camera->GetGameObjectPtr() != nullptr ? camera->GetGameObjectPtr()->GetTransformPtr() : nullptr;
    if (cameraTransform != nullptr)
        forward = RotateVectorByQuat(cameraTransform->GetRotation(), Vector3f(0.0f, 0.0f, 1.0f));

    const Matrix4x4f view = device->GetViewMatrix();
    Matrix4x4f modelView = view;
    Vector3f cameraVelocity = camera->GetVelocity();
    if (!emitter->GetInfo().inWorldSpace)
    {
        // The game object needs no null test: the emitter was found through it.
        Transform* transform = GetGameObjectPtr()->GetTransformPtr();
        if (transform != nullptr)
        {
            // Particles simulated in local space need the object's placement first, and the camera
            // velocity must be turned into that same space to be comparable with theirs.
            modelView = view * transform->GetLocalToWorldMatrixNoScale();
            cameraVelocity = transform->InverseTransformDirection(cameraVelocity);
        }
    }
    const float farWidth = camera->GetFarPlaneWorldWidth();
    const bool orthographic = camera->IsOrthographic();
    // In perspective the factor is negated because visible depths are negative. With a far plane
    // 200 wide at distance 100 and a limit of 0.25 it is -0.5, so at depth -10 the cap is 5, a
    // quarter of the 20 units visible there.
    const float sizeFactor = orthographic ? farWidth * m_MaxParticleSize : -farWidth * m_MaxParticleSize / camera->GetFar();

    const uint32_t count = static_cast<uint32_t>(emitter->GetParticles().size());
    void* vertices = nullptr;
    // The devices write both out-pointers, indices or not.
    void* indices = nullptr;
    if (!vbo->GetChunk(0xF, count * 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices) || vertices == nullptr)
        return;
    const uint32_t written = GenerateQuads(*this, *emitter, modelView, cameraVelocity, orthographic, sizeFactor, forward,
                                           static_cast<ParticleVertex*>(vertices));
    // The chunk is closed with the number of vertices really written before it is drawn.
    vbo->ReleaseChunk(written, 0);

    // The vertices are in camera space already.
    const Matrix4x4f world = device->GetWorldMatrix();
    device->SetViewMatrix(Matrix4x4f());
    device->SetWorldMatrix(Matrix4x4f());
    vbo->DrawChunk(channels);
    // Puts back the matrices saved above, so that later draws do not inherit the identity ones.
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
}

void RegisterClass_ParticleRenderer()
{
    // The base class has to be on record before a class that names it as parent is registered.
    if (Object::ClassIDToRecord(CLASS_Renderer) == nullptr)
        RegisterClass_Renderer();
    Object::RegisterClass(CLASS_ParticleRenderer, CLASS_Renderer, "ParticleRenderer",
                          static_cast<int>(sizeof(ParticleRenderer)), &ProduceObject<ParticleRenderer>, false);
}
