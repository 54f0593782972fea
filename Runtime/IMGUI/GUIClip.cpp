/*
 * Keeps a stack of nested clip rectangles for the GUI event being handled and rewrites the event's
 * mouse position into the coordinates of the innermost one. BeginOnGUI saves the absolute mouse
 * position and starts the stack with a root clip. Push, Pop and SetMatrix then change the state
 * and call Apply, which recomputes the mouse from the saved position, so no error builds up across
 * nested clips. On repaint, Apply also loads a projection for the top clip. EndOnGUI takes the
 * root off and gives the event its absolute position back.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/Quaternion.h"

namespace
{
const char* const kGUIClipSource = "Runtime/IMGUI/GUIClip";

// Compared directly with the event's type, so the values must keep that numbering.
enum
{
    kScrollWheelEvent = 6,
    kRepaintEvent = 7,
    kIgnoreEvent = 11,
    kUsedEvent = 12,
};

void ClipError(const char* message)
{
    LogMessage(message, 0, kGUIClipSource, 0, kLogModeError);
}

// (x, y, 0, 1) through the matrix, divided by w; a w too near 0 gives 0.
Vector2f ProjectPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m[0] * p.x + m[4] * p.y + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[13];
    const float w = m[3] * p.x + m[7] * p.y + m[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / w, y / w);
}

// Right and bottom edges are excluded, so adjacent rectangles never both contain a point and an
// empty one contains none.
bool Inside(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
           point.y < rect.y + rect.height;
}
} // namespace

const Rectf& GetGUIClipTextureRect()
{
    return GetGUIClipRect();
}

GUIClipState::GUIClipState()
    : m_AbsoluteMousePosition(0.0f, 0.0f), m_AbsoluteLastMousePosition(0.0f, 0.0f), m_MouseInside(0)
{
}

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    // Saved before Apply, which overwrites the event's position and, except for scroll events, its
    // delta.
    m_AbsoluteMousePosition = event.mousePosition;
    m_AbsoluteLastMousePosition =
        Vector2f(event.mousePosition.x - event.delta.x, event.mousePosition.y - event.delta.y);
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_GUIClips.clear();
    GUIClip root;
    // Position and scroll cancel out: a child pushed at x = 5 lands at 5 - 10000 + 10000 = 5, so
    // root coordinates equal absolute ones.
    root.physicalRect = Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
    root.scrollOffset = Vector2f(10000.0f, 10000.0f);
    root.renderOffset = Vector2f(0.0f, 0.0f);
    m_GUIClips.push_back(root);
    Apply(event);
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    if (m_GUIClips.size() != 1 && event.type != kIgnoreEvent && event.type != kUsedEvent)
    {
        if (m_GUIClips.empty())
        {
            ClipError("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ClipError("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    // Takes off one clip only; any left by unbalanced pushes are cleared by the next BeginOnGUI.
    if (!m_GUIClips.empty())
        m_GUIClips.pop_back();
    event.mousePosition = m_AbsoluteMousePosition;
    event.delta = Vector2f(m_AbsoluteMousePosition.x - m_AbsoluteLastMousePosition.x,
                           m_AbsoluteMousePosition.y - m_AbsoluteLastMousePosition.y);
}

void GUIClipState::Push(InputEvent& event, const Rectf& screenRect, const Vector2f& scrollOffset,
                        const Vector2f& renderOffset, bool resetOffset)
{
    if (m_GUIClips.empty())
    {
        ClipError("GUIClip pushing empty stack not allowed.");
        return;
    }
    // A reference into the vector, so it must not be used after the push_back below, which may
    // reallocate.
    const GUIClip& parent = m_GUIClips.back();
    const Rectf& bounds = parent.physicalRect;
    float left = screenRect.x + bounds.x + parent.scrollOffset.x;
    float top = screenRect.y + bounds.y + parent.scrollOffset.y;
    // Taken before left and top are clamped, so cutting the near side does not move the far edge.
    float right = left + screenRect.width;
    float bottom = top + screenRect.height;

    // What is cut at the left and top moves into the scroll, so the contents keep their places.
    Vector2f scroll = scrollOffset;
    // With the parent's edge at 0, a clip from -20 to 30 becomes 0 to 30 with -20 added to its
    // scroll.
    if (left < bounds.x)
    {
        scroll.x += left - bounds.x;
        left = bounds.x;
    }
    if (top < bounds.y)
    {
        scroll.y += top - bounds.y;
        top = bounds.y;
    }
    right = std::min(right, bounds.x + bounds.width);
    bottom = std::min(bottom, bounds.y + bounds.height);

    GUIClip clip;
    // A clip wholly beyond its parent gets size 0, not a negative one: left 120 and right cut to
    // 100 give width 0.
    clip.physicalRect = Rectf(left, top, std::max(left, right) - left, std::max(top, bottom) - top);
    clip.scrollOffset = scroll;
    if (resetOffset)
        clip.renderOffset = Vector2f(left + scroll.x + renderOffset.x, top + scroll.y + renderOffset.y);
    else
        clip.renderOffset =
            Vector2f(parent.renderOffset.x + renderOffset.x, parent.renderOffset.y + renderOffset.y);
    m_GUIClips.push_back(clip);
    Apply(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    // The root stays until EndOnGUI, so Apply has a top clip to read.
    if (m_GUIClips.size() <= 1)
    {
        ClipError("Invalid GUIClip stack popping");
        return;
    }
    m_GUIClips.pop_back();
    Apply(event);
}

Vector2f GUIClipState::Unclip(const Vector2f& point) const
{
    if (m_GUIClips.empty())
        return Vector2f(0.0f, 0.0f);
    const Vector2f transformed = ProjectPoint(m_Matrix, point);
    const Vector2f origin = m_GUIClips.back().GetOrigin();
    return Vector2f(transformed.x + origin.x, transformed.y + origin.y);
}

// The inverse matrix comes first, then the origin: with an identity matrix and origin (20, 10),
// (50, 30) becomes (30, 20).
Vector2f GUIClipState::Clip(const Vector2f& absolute) const
{
    if (m_GUIClips.empty())
        return Vector2f(0.0f, 0.0f);
    const Vector2f transformed = ProjectPoint(m_InverseMatrix, absolute);
    const Vector2f origin = m_GUIClips.back().GetOrigin();
    return Vector2f(transformed.x - origin.x, transformed.y - origin.y);
}

// Shifts by the origin only; unlike the point overload, it does not apply the matrix.
Rectf GUIClipState::Unclip(const Rectf& rect) const
{
    if (m_GUIClips.empty())
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector2f origin = m_GUIClips.back().GetOrigin();
    return Rectf(rect.x + origin.x, rect.y + origin.y, rect.width, rect.height);
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    // Inverted into a local first, so a rejected matrix leaves the current pair matching.
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Full(matrix, inverse))
    {
        ClipError("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                  "scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_GUIClips.empty())
        Apply(event);
}

// The stack must not be empty; callers ensure this.
void GUIClipState::Apply(InputEvent& event)
{
    const GUIClip& top = m_GUIClips.back();
    event.mousePosition = Clip(m_AbsoluteMousePosition);
    m_MouseInside = Inside(top.physicalRect, ProjectPoint(m_InverseMatrix, m_AbsoluteMousePosition)) ? -1 : 0;
    if (event.type != kScrollWheelEvent)
    {
        // Subtracting two clipped points cancels the origin but keeps the matrix: at scale 2, a
        // movement of 10 becomes 5. Scroll events keep the delta they came with.
        const Vector2f last = Clip(m_AbsoluteLastMousePosition);
        event.delta = Vector2f(event.mousePosition.x - last.x, event.mousePosition.y - last.y);
    }
    // The visible part in content coordinates: a scroll of -30 in y makes it start at y = 30. Set
    // before the repaint step, which passes it to the device side.
    m_VisibleRect =
        Rectf(-top.scrollOffset.x, -top.scrollOffset.y, top.physicalRect.width, top.physicalRect.height);
    if (event.type == kRepaintEvent)
        LoadRepaintProjection(top);
}

void GUIClipState::LoadRepaintProjection(const GUIClip& top) const
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    const float pixelX = std::floor(top.physicalRect.x - top.renderOffset.x + 0.5f);
    const float pixelY = std::floor(top.physicalRect.y - top.renderOffset.y + 0.5f);
    // Truncation after adding 0.5 rounds to nearest only because the value is already
    // non-negative.
    const float pixelWidth = static_cast<float>(static_cast<int>(std::max(0.0f, top.physicalRect.width) + 0.5f));
    const float pixelHeight = static_cast<float>(static_cast<int>(std::max(0.0f, top.physicalRect.height) + 0.5f));

    float targetWidth = 0.0f;
    float targetHeight = 0.0f;
    if (const RenderTexture* target = RenderTexture::GetActive())
    {
        targetWidth = static_cast<float>(target->GetGLWidth());
        targetHeight = static_cast<float>(target->GetGLHeight());
    }
    else if (const ScreenManager* screen = GetScreenManager())
    {
        targetWidth = static_cast<float>(screen->GetWidth());
        targetHeight = static_cast<float>(screen->GetHeight());
    }
    // Also reached when there is neither an active render texture nor a screen manager; avoids
    // dividing by zero.
    if (targetWidth <= 0.0f || targetHeight <= 0.0f)
        return;
    // The viewport covers the whole target, so this scale and the translation below place the clip
    // inside it. For a clip at x = 100, 200 wide, on an 800 target, without offsets or matrix, the
    // scale is 0.25 and the shift 25. Content x = 0 maps to 25 of 200, which is 100 of 800.
    const Vector2f scale(pixelWidth / targetWidth, pixelHeight / targetHeight);

    const Vector2f at = ProjectPoint(m_Matrix, Vector2f(pixelX, pixelY));
    Matrix4x4f toTarget;
    toTarget.SetTRS(Vector3f(at.x * scale.x, at.y * scale.y, 0.0f), Quaternionf::identity(),
                    Vector3f(scale.x, scale.y, 1.0f));
    // A full-target viewport reads the same with either origin.
    device->SetViewport(0, 0, static_cast<int>(targetWidth), static_cast<int>(targetHeight));

    const Vector2f scrolled = ProjectPoint(m_Matrix, Vector2f(-top.scrollOffset.x, -top.scrollOffset.y));
    const Matrix4x4f q = toTarget * m_Matrix;
    const float left = scrolled.x * scale.x;
    const float topEdge = scrolled.y * scale.y;
    Matrix4x4f ortho;
    // The larger y is passed as the bottom, so y grows downwards.
    ortho.SetOrtho(left, left + std::floor(top.physicalRect.width + 0.5f),
                   topEdge + std::floor(top.physicalRect.height + 0.5f), topEdge, -1.0f, 100.0f);
    // The OpenGL ES devices need no half-pixel adjustment.
    device->SetProjectionMatrix(ortho * q);
    // The GUI matrix is already part of the projection, so the view must add nothing.
    device->SetViewMatrix(Matrix4x4f::identity());
    SetGUIClipRect(m_VisibleRect);
}
