#pragma once
// The GUI suites' set-up: the camera classes plus the GUI element, font and material classes, a headless
// device whose dynamic buffer keeps every released chunk, and helpers for cameras with a GUI layer and
// textured elements.

#include <cstring>
#include <vector>

#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VBO.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"

struct GUITestVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

struct GUITestChunk
{
    uint32_t channelMask = 0;
    std::vector<GUITestVertex> vertices;
    std::vector<uint16_t> indices;
};

// Lends chunk memory and keeps a copy of each chunk at its release.
class ChunkKeepingVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode,
                  void** outVertices, void** outIndices) override
    {
        // The devices' buffers write the index pointer even when no indices are asked for.
        if (outIndices == nullptr)
        {
            ADD_FAILURE() << "GetChunk was given nowhere to put the index pointer";
            return false;
        }
        m_Mask = channelMask;
        m_Vertices.assign(maxVertices, GUITestVertex{});
        m_Indices.assign(maxIndices, 0xCDCD);
        *outVertices = m_Vertices.data();
        *outIndices = m_Indices.data();
        return grant;
    }
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override
    {
        GUITestChunk chunk;
        chunk.channelMask = m_Mask;
        chunk.vertices.assign(m_Vertices.begin(), m_Vertices.begin() + actualVertices);
        chunk.indices.assign(m_Indices.begin(), m_Indices.begin() + actualIndices);
        released.push_back(chunk);
    }
    void DrawChunk(const ChannelAssignments&) override { ++drawn; }

    bool grant = true;
    int drawn = 0;
    std::vector<GUITestChunk> released;

private:
    uint32_t m_Mask = 0;
    std::vector<GUITestVertex> m_Vertices;
    std::vector<uint16_t> m_Indices;
};

class GUIDevice : public HeadlessGfxDevice
{
public:
    GUIDevice() : HeadlessGfxDevice(800, 600) {}
    DynamicVBO* GetDynamicVBO() override { return &vbo; }
    ChunkKeepingVBO vbo;
};

class GUIFixture : public CameraFixture
{
protected:
    GUIFixture()
        : CameraFixture({{CLASS_Texture2D, &RegisterClass_Texture2D},
                         {CLASS_Font, &RegisterClass_Font},
                         {CLASS_Material, &RegisterClass_Material},
                         {CLASS_GUIText, &RegisterClass_GUIText},
                         {CLASS_GUIElement, &RegisterClass_GUIElement},
                         {CLASS_GUILayer, &RegisterClass_GUILayer, &GUILayer::InitializeClass, nullptr,
                          &GUILayer::CleanupClass},
                         {CLASS_GUITexture, &RegisterClass_GUITexture, &GUITexture::InitializeClass, nullptr,
                          &GUITexture::CleanupClass}})
    {
    }

    void SetUp() override
    {
        CameraFixture::SetUp();
        SetGraphicsDevice(&m_Device);
    }

    void TearDown() override
    {
        SetGraphicsDevice(nullptr);
        CameraFixture::TearDown();
    }

    // A camera over the whole 800 x 600 window with a GUI layer.
    GUILayer* MakeLayerCamera(Camera*& camera, const char* name = "gui camera")
    {
        camera = MakeCamera(name);
        GUILayer* layer = Make<GUILayer>(CLASS_GUILayer);
        camera->GetGameObjectPtr()->AttachComponent(*layer);
        return layer;
    }

    Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
        m_Loose.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32));
        return texture;
    }

    // An element with a zero-scale transform at the viewport point: its rectangle is the inset there.
    GUITexture* MakeElement(const Vector3f& position, const Rectf& inset, uint32_t layer = 0,
                            Texture* texture = nullptr)
    {
        Halvo::GameObject* gameObject = MakeObject("element", position);
        gameObject->GetTransformPtr()->SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
        gameObject->SetLayer(layer);
        GUITexture* element = Make<GUITexture>(CLASS_GUITexture);
        element->Reset();
        element->SetPixelInset(inset);
        if (texture != nullptr)
            element->SetTexture(texture);
        gameObject->AttachComponent(*element);
        gameObject->Activate();
        return element;
    }

    GUIDevice m_Device;
};
