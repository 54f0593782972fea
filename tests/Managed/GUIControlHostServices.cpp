/*
 * Lets the managed cases run GUI events and repaints and read back the texture draws they caused.
 * Sends and repaints first make sure the script pass is in, then hand over to the GUI manager.
 * Once recording has been asked for, a backend that draws nothing stands in for the current one
 * and lists the draws, which the cases read by index. The stop puts the former backend back and
 * takes the pass out, so a later case run starts from cleared flags.
 */
#include "tests/Managed/GUIControlHostServices.h"

#include <vector>

#include <mono/metadata/loader.h>

#include "Runtime/Graphics/GUITextureDrawing.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/ScriptGUIState.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptGUIPass.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "core-math/Color.h"
#include "core-math/Rect.h"

namespace
{
// Keeps instance ids instead of pointers, so an entry can still be read after its texture or
// material is destroyed.
struct RecordedDraw
{
    Rectf screenRect;
    Rectf sourceRect;
    int textureID;
    // 0 when the draw came without a material.
    int materialID;
    ColorRGBA32 color;
};

// Keeps what scripts draw, the region draws with their source rectangles.
class RecordingBackend : public GUITextureDrawingBackend
{
public:
    void SaveMatrices() override {}
    void RestoreMatrices() override {}
    void LoadPixelMatrix() override {}
    void DrawTexture(const Rectf& rect, Texture& texture, ColorRGBA32 color, Halvo::Material* material) override
    {
        // A plain draw is stored as a region draw of the whole texture, source 0, 0, 1, 1, so both
        // kinds share one list in call order.
        DrawTextureRegion(rect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
    }
    // The four unnamed ints are dropped: two draws that differ only in them leave equal entries.
    void DrawTextureRegion(const Rectf& rect, Texture& texture, const Rectf& source, int, int, int, int,
                           ColorRGBA32 color, Halvo::Material* material) override
    {
        draws.push_back({rect, source, texture.GetInstanceID(), material != nullptr ? material->GetInstanceID() : 0,
                         color});
    }
    std::vector<RecordedDraw> draws;
};

RecordingBackend gRecorder;
// Meaningful while gRecording is true; the stop hands it back to the drawing code.
GUITextureDrawingBackend* gSavedBackend = nullptr;
bool gRecording = false;
bool gPassInstalled = false;

// Makes the manager and installs the pass on the first call, then does nothing until the stop
// clears the flag.
void EnsurePass()
{
    if (gPassInstalled)
        return;
    gPassInstalled = true;
    CreateGUIManager();
    InstallScriptGUIPass();
}

void GUIPassHost_Start()
{
    EnsurePass();
}

void GUIPassHost_Send(int type, float x, float y, float deltaX, float deltaY)
{
    EnsurePass();
    // Button and click count are not set here, so they keep what a new InputEvent holds.
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.delta = Vector2f(deltaX, deltaY);
    GUIManager::QueueEvent(event);
    GUIManager::DoGUIEvents();
}

void GUIPassHost_Repaint()
{
    EnsurePass();
    GUIManager::Repaint();
}

int GUIPassHost_GetHotControl()
{
    return GetGUIRunState().m_HotControl;
}

void GUIPassHost_SetHotControl(int id)
{
    GetGUIRunState().m_HotControl = id;
}

void GUIPassHost_RecordTextureDraws()
{
    // The swap happens once per recording. A second swap would save the recorder itself as the
    // former backend, and the stop would then restore the recorder. Calling again while recording
    // just empties the list.
    if (!gRecording)
    {
        gSavedBackend = GetGUITextureDrawingBackend();
        SetGUITextureDrawingBackend(&gRecorder);
        gRecording = true;
    }
    gRecorder.draws.clear();
}

int GUIPassHost_TextureDrawCount()
{
    return static_cast<int>(gRecorder.draws.size());
}

// The draw at index: screen and source rectangles, texture and material ids, colour as r | g << 8 | ...
bool GUIPassHost_TextureDraw(int index, Rectf* screenRect, Rectf* sourceRect, int* textureID, int* materialID,
                             unsigned* color)
{
    // With two draws recorded, 0 and 1 are valid; -1 and 2 answer false and leave the outputs
    // untouched.
    if (index < 0 || index >= static_cast<int>(gRecorder.draws.size()))
        return false;
    const RecordedDraw& draw = gRecorder.draws[static_cast<size_t>(index)];
    *screenRect = draw.screenRect;
    *sourceRect = draw.sourceRect;
    *textureID = draw.textureID;
    *materialID = draw.materialID;
    *color = draw.color.GetUInt32();
    return true;
}
// What scripts cannot set on a style: its fixed size and its normal background (a texture or none).
void GUIPassHost_SetStyleLook(MonoObject* managedStyle, float fixedWidth, float fixedHeight,
                              ScriptingObjectWrapper* background)
{
    GUIStyle* style = managedStyle != nullptr ? static_cast<GUIStyle*>(GetNativePointerField(managedStyle)) : nullptr;
    if (style == nullptr)
        return;
    style->m_FixedWidth = fixedWidth;
    style->m_FixedHeight = fixedHeight;
    // The style refers to its background by instance id, and 0 means none.
    style->m_Normal.m_Background = background != nullptr ? GetInstanceIDFromScriptingWrapper(background) : 0;
}
} // namespace

void RegisterGUIControlHostServices()
{
    // The casts drop the function types, so a changed parameter list must be matched by hand in
    // the managed declaration.
    mono_add_internal_call("HalvoCases.GUIPassHost::Start", reinterpret_cast<void*>(&GUIPassHost_Start));
    mono_add_internal_call("HalvoCases.GUIPassHost::Send", reinterpret_cast<void*>(&GUIPassHost_Send));
    mono_add_internal_call("HalvoCases.GUIPassHost::Repaint", reinterpret_cast<void*>(&GUIPassHost_Repaint));
    mono_add_internal_call("HalvoCases.GUIPassHost::GetHotControl",
                           reinterpret_cast<void*>(&GUIPassHost_GetHotControl));
    mono_add_internal_call("HalvoCases.GUIPassHost::SetHotControl",
                           reinterpret_cast<void*>(&GUIPassHost_SetHotControl));
    mono_add_internal_call("HalvoCases.GUIPassHost::RecordTextureDraws",
                           reinterpret_cast<void*>(&GUIPassHost_RecordTextureDraws));
    mono_add_internal_call("HalvoCases.GUIPassHost::TextureDrawCount",
                           reinterpret_cast<void*>(&GUIPassHost_TextureDrawCount));
    mono_add_internal_call("HalvoCases.GUIPassHost::TextureDraw", reinterpret_cast<void*>(&GUIPassHost_TextureDraw));
    mono_add_internal_call("HalvoCases.GUIPassHost::SetStyleLook", reinterpret_cast<void*>(&GUIPassHost_SetStyleLook));
}

// Each half checks its own flag, so stopping without a recording or a pass, or stopping twice,
// does nothing.
void StopGUIControlHostServices()
{
    if (gRecording)
    {
        SetGUITextureDrawingBackend(gSavedBackend);
        gRecording = false;
        gRecorder.draws.clear();
    }
    if (gPassInstalled)
    {
        UninstallScriptGUIPass();
        gPassInstalled = false;
    }
}
