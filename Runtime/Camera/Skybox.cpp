/*
 * Draws a material as the sky and keeps, in a component, the reference to such a material.
 * RenderSkybox swaps in its own world and projection matrices, picks one of two drawing routines
 * by the pass count of the shader's active subshader, then puts the saved matrices back. Both
 * routines read the same vertex table: one uses its texture coordinates, the other takes its
 * positions as directions. The transfer methods write, read, remap and describe the one reference,
 * and have to agree on its name and order.
 */
#include "Runtime/Camera/Skybox.h"

#include <cstring>

#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/SubShader.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Shaders/VertexChannels.h"
#include "core-math/Matrix4x4.h"

// The face order is a contract with six-pass shaders, since pass n draws the four vertices from
// index 4n: +z, -z, +x, -x, +y, -y. Pass 2, for example, gets vertices 8 to 11, which all have x =
// 1.
const SkyboxVertex kSkyboxVertices[kSkyboxFaceCount * kSkyboxVerticesPerFace] = {
    {-1, 1, 1, 0, 1},   {1, 1, 1, 1, 1},   {1, -1, 1, 1, 0},   {-1, -1, 1, 0, 0},
    {1, 1, -1, 0, 1},   {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0},
    {1, 1, 1, 0, 1},    {1, 1, -1, 1, 1},  {1, -1, -1, 1, 0},  {1, -1, 1, 0, 0},
    {-1, 1, -1, 0, 1},  {-1, 1, 1, 1, 1},  {-1, -1, 1, 1, 0},  {-1, -1, -1, 0, 0},
    {-1, 1, -1, 0, 1},  {1, 1, -1, 1, 1},  {1, 1, 1, 1, 0},    {-1, 1, 1, 0, 0},
    {-1, -1, 1, 0, 1},  {1, -1, 1, 1, 1},  {1, -1, -1, 1, 0},  {-1, -1, -1, 0, 0},
};

static_assert(sizeof(SkyboxVertex) == 20, "the cube's vertices are copied into 20-byte chunk vertices");

namespace
{
// Just below 1, so the depth of the sky tends to just in front of the far end of the range.
float SkyDepthScale()
{
    // The sign bit is set, so the result is about -0.999999. A point at distance d ahead has view
    // z = -d, which gives clip z = 0.999999 d - 2 nearPlane and w = d. The depth, 0.999999 - 2
    // nearPlane / d, stays below 1 however large d is.
    const uint32_t bits = 0xBF7FFFEFu;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void DrawFacePerPass(GfxDevice& device, Halvo::Material& material, Shader* shader, int subShaderIndex)
{
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    // Position (12 bytes) and texture coordinate (8 bytes) add up to the 20 bytes of a
    // SkyboxVertex. Another channel here would change the chunk's layout and break the plain
    // memcpy below.
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    for (int face = 0; face < kSkyboxFaceCount; ++face)
    {
        void* vertices = nullptr;
        // The device's buffers write both pointers, indices or not.
        void* indices = nullptr;
        // A face that gets no chunk is left out, and the remaining faces are still tried.
        if (!vbo->GetChunk(mask, kSkyboxVerticesPerFace, 0, DynamicVBO::kDrawQuads, &vertices, &indices))
            continue;
        std::memcpy(vertices, &kSkyboxVertices[face * kSkyboxVerticesPerFace],
                    sizeof(SkyboxVertex) * kSkyboxVerticesPerFace);
        vbo->ReleaseChunk(kSkyboxVerticesPerFace, 0);
        // The face number doubles as the pass number, so this routine needs a subshader with six
        // passes; RenderSkybox checks that before calling.
        const ChannelAssignments* channels = material.SetPassWithShader(face, shader, subShaderIndex);
        if (channels != nullptr)
            vbo->DrawChunk(*channels);
    }
}

// Sends the whole cube once for each pass, leaving the table's u and v unused. A pass that cannot
// be set is skipped and the next one still runs.
void DrawCubePerPass(GfxDevice& device, Halvo::Material& material, Shader* shader, int subShaderIndex, int passes)
{
    for (int pass = 0; pass < passes; ++pass)
    {
        if (material.SetPassWithShader(pass, shader, subShaderIndex) == nullptr)
            continue;
        device.ImmediateBegin(kPrimitiveQuads);
        for (const SkyboxVertex& vertex : kSkyboxVertices)
        {
            // The direction from the centre is the cube-map coordinate.
            device.ImmediateTexCoordAll(vertex.x, vertex.y, vertex.z);
            device.ImmediateVertex(vertex.x, vertex.y, vertex.z);
        }
        device.ImmediateEnd();
    }
}
} // namespace

Skybox::Skybox(MemoryLabel label) : Behaviour(label) {}

int Skybox::GetClassID() const
{
    return CLASS_Skybox;
}

void Skybox::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Skybox::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Skybox::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Behaviour::TransferRemapPPtrs(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox");
}

void Skybox::TransferTypeTree(TypeTreeTransfer& transfer)
{
    // The tree is spelled out by hand, so a field added to Transfer has to be added here too, in
    // the same order, with each BeginTransfer closed by its own EndTransfer.
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    Behaviour::Transfer(transfer);
    transfer.BeginTransfer("m_CustomSkybox", PPtr<Halvo::Material>::GetTypeString(), &m_CustomSkybox, 0);
    transfer.TransferPPtr(m_CustomSkybox);
    transfer.EndTransfer();
    transfer.EndTransfer();
}

void Skybox::Reset()
{
    Behaviour::Reset();
    m_CustomSkybox = PPtr<Halvo::Material>();
}

Halvo::Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox.Get();
}

void Skybox::SetMaterial(Halvo::Material* material)
{
    m_CustomSkybox = PPtr<Halvo::Material>(material);
}

void Skybox::RenderSkybox(Halvo::Material* material, const Camera& camera)
{
    GfxDevice* device = GetGraphicsDevice();
    if (material == nullptr || device == nullptr)
        return;
    Shader* shader = material->GetShader();
    const IntShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    MatrixState saved;
    // From here on the function must run through to LoadMatrixState; a return in between would
    // leave the sky's matrices in place for later draws.
    SaveMatrixState(saved);

    const float nearPlane = 0.01f * camera.GetNear();
    // With near 0.3 and far 1000 the near plane becomes 0.003 and the cube's faces lie 10000 from
    // the camera.
    const float halfSize = 10.0f * camera.GetFar();
    Matrix4x4f world;
    world.SetTranslate(camera.GetPosition());
    for (int i = 0; i < 3; ++i)
        world.Get(i, i) = halfSize;

    Matrix4x4f projection;
    if (!camera.IsOrthographic())
        projection = camera.CalculateProjectionMatrix(nearPlane, camera.GetFar());
    // These entries replace the depth terms computed from the camera's far distance, which would
    // otherwise clip a cube ten times farther away.
    projection.Get(2, 2) = SkyDepthScale();
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = -2.0f * nearPlane;
    device->SetWorldMatrix(world);
    device->SetProjectionMatrix(projection);

    if (parsed != nullptr && parsed->GetSubShaderCount() > 0)
    {
        const int subShaderIndex = parsed->GetActiveSubShaderIndex();
        const int passes = parsed->GetActiveSubShader().GetTotalPassCount();
        // Six passes mean one face for each pass; any other positive count draws the full cube in
        // every pass.
        if (passes == kSkyboxFaceCount)
            DrawFacePerPass(*device, *material, shader, subShaderIndex);
        else if (passes > 0)
            DrawCubePerPass(*device, *material, shader, subShaderIndex, passes);
    }
    LoadMatrixState(saved);
}

void RegisterClass_Skybox()
{
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(CLASS_Skybox, CLASS_Behaviour, "Skybox", static_cast<int>(sizeof(Skybox)),
                          &ProduceObject<Skybox>, false);
}
