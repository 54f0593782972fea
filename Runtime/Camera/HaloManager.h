#pragma once
// The soft glows around lights: one record per light that draws a halo, all of a camera's halos drawn in one
// triangle strip as a camera renderable at queue 3000 (among the transparent objects). The per-level
// manager of manager-table slot 20; lights reach it through GetHaloManager and keep none while it is
// missing. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "core-math/Color.h"
#include "core-math/Vector3.h"

namespace Halvo
{
class Material;
}

struct HaloRecord
{
    Vector3f position;
    ColorRGBA32 color;
    float size;
    int handle;
    uint32_t layers;
};

class HaloManager : public LevelGameManager, public CameraRenderable
{
public:
    // At most this many halos are drawn per camera, in list order.
    static const int kMaxDrawnHalos = 3120;
    static const int kVerticesPerHalo = 21;
    static const int kRenderQueue = 3000;

    explicit HaloManager(MemoryLabel label) : LevelGameManager(label) {}
    // Leaves the render manager's renderables.
    ~HaloManager() override;

    int GetClassID() const override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    // Joins the cameras' renderables and makes the shared halo material when it is missing.
    void PostLoad(int mode) override;

    // 1 for an empty list, else the last record's handle + 1.
    int AddHalo();
    // Handles no record has are ignored.
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layers);
    void DeleteHalo(int handle);
    const std::vector<HaloRecord>& GetHalos() const { return m_Halos; }

    // Draws the halos for the render manager's current camera.
    void RenderHalos();
    void RenderNow() override { RenderHalos(); }

    // Writes the strip vertices of one halo at view position p (21 vertices of 24 bytes); false when it is
    // not drawn (too near the camera plane).
    static bool WriteHaloVertices(const Vector3f& viewPosition, const HaloRecord& halo, uint8_t* vertices);

    static int GetClassIDStatic() { return CLASS_HaloManager; }
    static const char* GetClassStringStatic() { return "HaloManager"; }

private:
    std::vector<HaloRecord> m_Halos;
};

// The shared material halos draw with; null until the built-in halo shader was found.
Halvo::Material* GetHaloMaterial();

void RegisterClass_HaloManager();
