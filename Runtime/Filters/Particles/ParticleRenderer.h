#pragma once
// The legacy particle renderer (class 26, renderer kind 4): draws the particles of the emitter on its game
// object as camera-space quads (billboards, stretched along the velocity, or lying in a fixed plane),
// capped to a share of the view width, with sprite-sheet frames picked from each particle's remaining
// life. All quads of an emitter go out in one chunk of the device's dynamic buffer and one draw. The
// renderer is in the scene only while its emitter has particles. Main thread only.

#include <cstdint>

#include "Runtime/Camera/Renderer.h"
#include "core-math/AABB.h"

class ParticleEmitter;
struct Particle;
class Camera;
class Matrix4x4f;

// One streamed vertex: camera-space position, normal (0, 0, 1), colour bytes, uv.
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(ParticleVertex) == 36, "the device's position, normal, colour and uv layout");

struct ParticleUVFrame
{
    float u, v, width, height;
};

class ParticleRenderer : public Renderer
{
public:
    enum RenderMode
    {
        kBillboard = 0,
        kStretchedForward = 1,
        kSortedBillboard = 2,
        kStretched = 3,
        kHorizontalBillboard = 4,
        kVerticalBillboard = 5,
    };
    // A sheet of more frames is refused (logged) and plays its first 65536.
    static constexpr int kMaxUVFrames = 65536;

    explicit ParticleRenderer(MemoryLabel label);
    ~ParticleRenderer() override;

    int GetClassID() const override;
    void Reset() override;
    void CheckConsistency() override;
    // The renderer part, then the frame table rebuilt.
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssignments& channels) override;

    void BuildUVFrames();
    // Widens box by the tail of every moving particle (stretched mode).
    void ExtendBoundsForStretch(const ParticleEmitter& emitter, MinMaxBox& box) const;

    int GetFrameCount() const { return m_NumFrames; }
    const ParticleUVFrame* GetFrames() const { return m_Frames; }

    // Writes the four vertices of every particle (camera space) and answers the vertices written. The
    // emitter's particles are sorted first in the sorted mode.
    static uint32_t GenerateQuads(ParticleRenderer& renderer, ParticleEmitter& emitter, const Matrix4x4f& modelView,
                                  const Vector3f& cameraVelocity, bool orthographic, float sizeFactor,
                                  const Vector3f& forward, ParticleVertex* out);
    // Orders particles back to front by the camera-space depth of their position (stable).
    static void SortParticles(Particle* particles, uint32_t count, const Matrix4x4f& modelView);

    int m_StretchParticles;
    float m_LengthScale;
    float m_VelocityScale;
    float m_MaxParticleSize;
    int m_XTile;
    int m_YTile;
    float m_Cycles;
    float m_CameraVelocityScale;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_ParticleRenderer; }
    static const char* GetClassStringStatic() { return "ParticleRenderer"; }

private:
    ParticleEmitter* FindEmitter() const;

    int m_NumFrames;
    ParticleUVFrame* m_Frames;
};

// The sprite sheet as files store it.
struct ParticleUVAnimation
{
    int* xTile;
    int* yTile;
    float* cycles;
    static const char* GetTypeString() { return "UVAnimation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*xTile, "x Tile", 2048);
        transfer.Transfer(*yTile, "y Tile", 2048);
        transfer.Transfer(*cycles, "cycles", 2048);
    }
};

template <class TransferFunction> inline void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", 2048);
    transfer.Transfer(m_LengthScale, "m_LengthScale", 2048);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    ParticleUVAnimation sheet = {&m_XTile, &m_YTile, &m_Cycles};
    transfer.Transfer(sheet, "UV Animation");
}

void RegisterClass_ParticleRenderer();
