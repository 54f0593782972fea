#pragma once
// Lens flares: textured quads along the line from a light's screen position through the screen centre,
// fading in while the light is visible to a camera and out while it is hidden. Lights feed one record
// each; a camera draws them after its scene when its game object has an enabled FlareLayer, and keeps a
// fade per record. The manager lives for the process. Main thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "core-math/Color.h"
#include "core-math/Vector2.h"
#include "core-math/Vector3.h"

class Camera;
class Texture;
struct ChannelAssignments;

namespace Halvo
{
class Material;
}

// The flare asset a light names. The player registers no class of it, so no file holds one; a class
// registered under this id must be a Flare.
enum
{
    kFlareClassID = 121
};

struct FlareElement
{
    int32_t imageIndex;
    // Along the flare line: 0 at the light, 1 at the screen centre, 2 mirrored across it.
    float position;
    float size;
    ColorRGBAf color;
    bool useLightColor;
    bool rotate;
    bool zoom;
    bool fade;
};
static_assert(sizeof(FlareElement) == 32, "an element is 32 bytes");

class Flare : public NamedObject
{
public:
    explicit Flare(MemoryLabel label) : NamedObject(label), m_TextureLayout(0), m_UseFog(false), m_HalfTexel(-1.0f, 0.0f) {}
    int GetClassID() const override { return kFlareClassID; }

    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    // 0: one large and four small images; 1: one large, two medium, eight small; L >= 2: (L-1)^2 grid.
    int32_t m_TextureLayout;
    bool m_UseFog;
    // Half a texel of the texture; x is -1 until first computed.
    Vector2f m_HalfTexel;
};

struct FlareRecord
{
    ColorRGBAf color;
    // The light's world position, or a directional light's forward direction.
    Vector3f position;
    InstanceID flare;
    uint32_t layers;
    // Neither show nor block the flare.
    uint32_t ignoreLayers;
    float brightness;
    bool directional;
    bool used;
};

// One element's image rectangle in the flare texture.
struct FlareImageRect
{
    float uMin, uMax, vMin, vMax;
};
FlareImageRect GetFlareImageRect(int textureLayout, int imageIndex, const Vector2f& halfTexel);

class FlareManager
{
public:
    typedef std::map<const Camera*, std::vector<float>> CameraFades;

    // The first free record (its fade 0 for every camera), else a new one.
    int AddFlare();
    void UpdateFlare(int handle, InstanceID flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& color, uint32_t layers, uint32_t ignoreLayers);
    void DeleteFlare(int handle);

    // An existing entry is reset to zeros.
    void AddCamera(const Camera& camera);
    void RemoveCamera(const Camera& camera);

    // Moves the current camera's fades towards what it sees.
    void Update();
    // Draws the flares for the render manager's current camera.
    void RenderFlares();

    const std::vector<FlareRecord>& GetFlares() const { return m_Flares; }
    // Null for a camera without a fade array.
    const std::vector<float>* GetFades(const Camera& camera) const;

    // Writes the quads of the flare's elements (4 vertices of 24 bytes each) for view position q.
    static void WriteFlareVertices(Flare& flare, const Vector3f& q, float intensity, const FlareRecord& record,
                                   uint8_t* vertices);

private:
    void DrawFlare(Flare& flare, const Vector3f& q, float intensity, const FlareRecord& record,
                   const ChannelAssignments& channels);

    CameraFades m_Cameras;
    std::vector<FlareRecord> m_Flares;
};

// Makes the manager on first use.
FlareManager& GetFlareManager();
// The shared flare material; each call tries to make it while it is missing, so it is null while the
// built-in flare shader cannot be found.
Halvo::Material* GetFlareMaterial();

// The component that makes its game object's camera draw the flares.
class FlareLayer : public Behaviour
{
public:
    explicit FlareLayer(MemoryLabel label) : Behaviour(label) {}
    ~FlareLayer() override;

    int GetClassID() const override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static int GetClassIDStatic() { return CLASS_FlareLayer; }
    static const char* GetClassStringStatic() { return "FlareLayer"; }

    // Lets cameras draw their flares.
    static void InitializeClass();
    static void CleanupClass();
};

// The camera's flares, when its game object has an enabled FlareLayer.
void RenderCameraFlares(Camera& camera);

void RegisterClass_FlareLayer();
