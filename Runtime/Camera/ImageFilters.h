#pragma once
// A camera's image filters: behaviours that take the picture the camera drew (a source texture) and write
// their result into a destination, chained through temporary textures from the render buffer manager.
// Opaque filters run between the opaque and the transparent queues, the others after everything; each
// list runs in the order of the components on the game object. One ImageFilters lives in every camera's
// render-loop context. Also the engine's blit primitive (a textured quad through a material). Main thread,
// with the drawing context current.

#include <vector>

class Behaviour;
class RenderTexture;
class Texture;
namespace Halvo
{
class Material;
}

// Called with the behaviour, the source and the destination; the destination is null for the back buffer.
typedef void (*ImageFilterCallback)(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination);

struct ImageFilterEntry
{
    // Not owned: a behaviour removes its entries before it goes away.
    Behaviour* behaviour = nullptr;
    ImageFilterCallback callback = nullptr;
    // The filter writes low dynamic range: later textures of the chain need no HDR format.
    bool transformsToLDR = false;
    // Runs right after the opaque queues.
    bool opaque = false;
};

class ImageFilters
{
public:
    ImageFilters() = default;
    // Gives back any texture a render left held.
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Into the opaque or the final list, after the last entry whose behaviour comes no later on the game
    // object than this one's.
    void AddImageFilter(const ImageFilterEntry& entry);
    // Every entry of the same behaviour and callback, from both lists.
    void RemoveImageFilter(const ImageFilterEntry& entry);

    // Takes the scene texture (with depth) and the ping-pong texture for this render; nothing without
    // filters unless forced. Logs once, and leaves both null, when the device cannot give them.
    void Prepare(bool force, bool hdr);
    // The texture the final stage reads: the scene texture or the ping-pong one.
    RenderTexture* GetSourceTexture(bool needsOpaqueTarget, bool drewStraight) const;
    // Runs one stage into the target (null: the back buffer).
    void DoImageFilters(RenderTexture* target, bool needsOpaqueTarget, bool opaqueStage, bool drewStraight,
                        bool hdr);
    // Null outside a render with filters.
    RenderTexture* GetFirstTexture() const { return m_FirstTexture; }
    RenderTexture* GetSecondTexture() const { return m_SecondTexture; }
    // Where the last stage left the picture.
    RenderTexture* GetOutputTexture() const { return m_OutputTexture; }

    bool HasOpaqueFilters() const { return !m_OpaqueFilters.empty(); }
    bool HasAnyFilters() const { return !m_OpaqueFilters.empty() || !m_FinalFilters.empty(); }
    const std::vector<ImageFilterEntry>& GetOpaqueFilters() const { return m_OpaqueFilters; }
    const std::vector<ImageFilterEntry>& GetFinalFilters() const { return m_FinalFilters; }

private:
    // Gives a texture back to the pool and clears it from the first and second slots.
    void ReleaseFilterTexture(RenderTexture* texture);

    std::vector<ImageFilterEntry> m_OpaqueFilters;
    std::vector<ImageFilterEntry> m_FinalFilters;
    RenderTexture* m_FirstTexture = nullptr;
    RenderTexture* m_SecondTexture = nullptr;
    RenderTexture* m_OutputTexture = nullptr;
};

// Whether the device can give filters their textures (render textures and non-power-of-two ones).
bool CanUseImageFilters();
// True while a filter callback runs.
bool IsBlitInFilter();

// Makes the texture current for a blit; inside a filter, the stage's destination of the source's size
// shares the source's depth buffer.
void SetRenderTargetForBlit(RenderTexture* texture, int cubeFace);
// Draws a full-target quad with the material, its "_MainTex" set to the source; pass -1 draws every pass.
void Blit(Texture* source, RenderTexture* destination, Halvo::Material* material, int pass, bool setTarget);
// Blit through the built-in "Hidden/BlitCopy" material.
void BlitCopy(Texture* source, RenderTexture* destination);
// That material, made from the script mapper's shader on first use and again after it was destroyed; null
// without the shader.
Halvo::Material* GetBlitCopyMaterial();
