#pragma once
// The stack of nested GUI clip rectangles and the GUI matrix. Every operation rewrites the given event's
// mouse position (and, but for scroll wheels, its delta) into the innermost clip's coordinates and keeps
// whether the pointer lies inside that clip; during a repaint it also loads the projection that maps the
// innermost clip onto the render target. Each OnGUI call begins the stack for its event and ends it
// afterwards, which puts the event's absolute mouse back. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"

struct InputEvent;

// One clip: what of it is visible in absolute GUI coordinates (cut to its parent, never negative in
// size), the scroll of its contents (the pushed scroll plus what was cut at the left and top) and where
// its drawing target starts. Its local (0, 0) lies at physical position + scroll offset.
struct GUIClip
{
    Rectf physicalRect;
    Vector2f scrollOffset;
    Vector2f renderOffset;

    Vector2f GetOrigin() const
    {
        return Vector2f(physicalRect.x + scrollOffset.x, physicalRect.y + scrollOffset.y);
    }
};

class GUIClipState
{
public:
    GUIClipState();

    // Empties the stack, resets the matrix and pushes the root clip that covers every screen.
    void BeginOnGUI(InputEvent& event);
    // Reports unbalanced pushes and pops (not for ignored or used events), removes the root clip and gives
    // the event its absolute mouse position and delta back.
    void EndOnGUI(InputEvent& event);
    // After an exception left OnGUI early.
    void Clear() { m_GUIClips.clear(); }

    void Push(InputEvent& event, const Rectf& screenRect, const Vector2f& scrollOffset,
              const Vector2f& renderOffset, bool resetOffset);
    void Pop(InputEvent& event);

    // Between the top clip's coordinates and absolute ones; zeros with an empty stack.
    Vector2f Unclip(const Vector2f& point) const;
    Vector2f Clip(const Vector2f& absolute) const;
    Rectf Unclip(const Rectf& rect) const;

    // The event's mouse in absolute GUI coordinates, as the stack's begin took it.
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    const Matrix4x4f& GetInverseMatrix() const { return m_InverseMatrix; }
    // A matrix without an inverse is refused with a logged error.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);

    // The visible part of the top clip in its own coordinates.
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInside() const { return m_MouseInside != 0; }
    size_t GetClipCount() const { return m_GUIClips.size(); }
    // Null with an empty stack.
    const GUIClip* GetTopClip() const { return m_GUIClips.empty() ? nullptr : &m_GUIClips.back(); }

private:
    void Apply(InputEvent& event);
    void LoadRepaintProjection(const GUIClip& top) const;

    std::vector<GUIClip> m_GUIClips;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    // All bits set for true, 0 for false.
    int32_t m_MouseInside;
};

// The visible rect the last repaint clip handed to the style drawing for the clip texture.
const Rectf& GetGUIClipTextureRect();
