#pragma once
// The per-camera render-loop state and the entry points the camera hands its drawing to. Until materials
// and the forward loop draw, the loop is the flat-colour stand-in: the renderers of the camera's visible
// list, in list order, through the installed solid-colour program (SolidColorProgram.h); image filters and
// the replacement loop draw nothing. Main thread, with the drawing context current.

#include <vector>

class Camera;
class RenderTexture;
class Shader;
struct VisibleRendererRecord;

typedef std::vector<VisibleRendererRecord> VisibleRendererList;

// Owned by its camera for the camera's lifetime.
class RenderLoopContext
{
public:
    explicit RenderLoopContext(Camera& camera) : m_Camera(camera) {}

    Camera& GetCamera() const { return m_Camera; }

    // The image-effect targets; with no image filters there are none.
    void PrepareImageEffectTargets(bool needsOpaqueTarget, bool hdr);
    // Null while no image filter renders into a texture of its own.
    RenderTexture* GetFirstImageEffectTexture() const { return nullptr; }
    void ApplyImageEffects(RenderTexture* target, bool finalStage);
    // Gives back the temporaries taken during the render.
    void ReleaseTemporaryTextures();

    // Counters the camera's steps leave for tests and statistics.
    int GetPreparedCount() const { return m_Prepared; }
    int GetFinalStageCount() const { return m_FinalStages; }

private:
    Camera& m_Camera;
    int m_Prepared = 0;
    int m_FinalStages = 0;
};

// Draws the visible list of the context's camera with the loop of the rendering path. Scene renderers draw
// their mesh; intermediate renderers draw themselves with the world matrix of their record.
void DoRenderLoop(RenderLoopContext& context, int renderingPath, const VisibleRendererList& visible,
                  bool disableDynamicBatching);
// Draws the visible list with every material's shader replaced; no shader of this engine draws yet.
void RenderWithReplacementShader(Camera& camera, const VisibleRendererList& visible, Shader* shader,
                                 const char* tag);
