#pragma once
// A camera: a behaviour that, while enabled on an active game object, is in the render manager's camera
// list. It keeps its normalised viewport rectangle and works out its pixel rectangle from the render
// manager's window, and its projection: automatic (perspective from the field of view, or orthographic
// from the orthographic size, with near, far and the pixel aspect) until an explicit one is set.
// Rendering is a stand-in until the render loops exist: the camera's pixel rectangle of the device is
// cleared to its background colour and every active mesh renderer's triangles are drawn in one flat
// colour through the installed solid-colour program (SolidColorProgram.h), or a callback draws instead.
// Main thread only.

#include "Runtime/GameCode/Behaviour.h"
#include "core-math/Color.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"

class Camera;
typedef void (*CameraRenderCallback)(Camera& camera);

class Camera : public Behaviour
{
public:
    explicit Camera(MemoryLabel label);
    // Leaves the render manager's list.
    ~Camera() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    // Loaded values make the matrices dirty.
    void PostLoad(int mode) override;

    // Join and leave the render manager's camera list (nothing without a render manager).
    void AddToManager() override;
    void RemoveFromManager() override;

    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    // With the automatic aspect, the aspect follows the new pixel rectangle; the matrices become dirty.
    void SetNormalizedViewportRect(const Rectf& rect);
    // The viewport (clipped to 0..1) scaled into the render manager's window; empty without a manager.
    Rectf GetPixelRect() const;
    // Pixel width over height; 1 for an empty rectangle.
    float GetAspect() const;

    bool IsOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    float GetNear() const { return m_NearClip; }
    void SetNear(float nearClip);
    float GetFar() const { return m_FarClip; }
    void SetFar(float farClip);
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }

    // Recomputed first when dirty and automatic.
    const Matrix4x4f& GetProjectionMatrix() const;
    // An explicit projection: the automatic one is off until ResetProjectionMatrix.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    // Back to the automatic projection; the matrices become dirty.
    void ResetProjectionMatrix();
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    void SetImplicitProjectionMatrix(bool implicit) { m_ImplicitProjectionMatrix = implicit; }
    // The two cached-matrix dirty flags: the projection and the world-to-clip product.
    bool IsProjectionMatrixDirty() const { return m_DirtyProjectionMatrix; }
    void SetProjectionMatrixDirty(bool dirty) { m_DirtyProjectionMatrix = dirty; }
    bool IsWorldToClipMatrixDirty() const { return m_DirtyWorldToClipMatrix; }
    void SetWorldToClipMatrixDirty(bool dirty) { m_DirtyWorldToClipMatrix = dirty; }

    // Cameras with a target of their own render before the others.
    bool IsOffScreen() const { return m_OffScreen; }
    void SetOffScreen(bool offScreen) { m_OffScreen = offScreen; }

    // Draws the camera's view into the graphics device (nothing without a device).
    void Render();
    // Scale (1, 1, -1) times the transform's world-to-local matrix without scale: camera space looks
    // down -z. Identity without a transform.
    Matrix4x4f GetWorldToCameraMatrix() const;

    // Fields of the saved camera after the Behaviour fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Camera; }
    static const char* GetClassStringStatic() { return "Camera"; }

private:
    void MarkMatricesDirty();

    Rectf m_NormalizedViewPortRect;
    ColorRGBAf m_BackGroundColor;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    float m_OrthographicSize;
    float m_Depth;
    bool m_Orthographic;
    bool m_OffScreen;
    bool m_ImplicitProjectionMatrix;
    mutable bool m_DirtyProjectionMatrix;
    bool m_DirtyWorldToClipMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
};

template <class TransferFunction> inline void Camera::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view");
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
}

// Null restores the default (clear, then the flat-colour meshes).
void SetCameraRenderCallback(CameraRenderCallback callback);

// The colour the stand-in drawing gives every mesh.
ColorRGBAf GetStandInMeshColor();

// Registers Behaviour (and its bases) first when they are missing.
void RegisterClass_Camera();
