/*
 * Runs the input and drawing of buttons, toggles and labels against the current event. Button and
 * toggle take the event type as their control id sees it, draw on a repaint, and otherwise go
 * through one shared click routine that ties a press to its later release through the hot control
 * id. The label has no id and acts on repaints alone.
 */
#include "Runtime/IMGUI/GUIControls.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/InputEvent.h"

namespace
{
// The press, release and drag of a clickable control: true on the release inside the rect.
bool HandleClick(GUIState& state, const Rectf& rect, int id, int type)
{
    InputEvent& event = state.GetEvent();
    int& hot = state.m_EternalGUIState->m_HotControl;
    switch (type)
    {
    case kGUIMouseDown:
        if (rect.Contains(event.mousePosition))
        {
            // Only the id outlives this call; the release arrives with a later event and is
            // matched against it.
            hot = id;
            event.type = kGUIUsed;
        }
        return false;
    case kGUIMouseUp:
        if (hot != id)
            return false;
        // Freed before the rect test, so a release outside still ends the press and uses the
        // event, but reports no click.
        hot = 0;
        event.type = kGUIUsed;
        if (!rect.Contains(event.mousePosition))
            return false;
        state.m_Changed = 1;
        return true;
    case kGUIMouseDrag:
        // A drag that started on this control stays with it.
        if (hot == id)
            event.type = kGUIUsed;
        return false;
    default:
        return false;
    }
}
} // namespace

namespace GUIControls
{
bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle* style)
{
    const int id = state.GetControlID(kButtonHint, kFocusNative, &rect);
    const int type = state.GetEventTypeForControl(state.GetEvent(), id);
    if (type == kGUIRepaint)
    {
        if (style != nullptr)
            style->DrawControl(state, rect, content, id, false);
        return false;
    }
    return HandleClick(state, rect, id, type);
}

bool DoToggle(GUIState& state, const Rectf& rect, int controlID, bool value, const GUIContent& content,
              const GUIStyle* style)
{
    const int type = state.GetEventTypeForControl(state.GetEvent(), controlID);
    if (type == kGUIRepaint)
    {
        if (style != nullptr)
            style->DrawControl(state, rect, content, controlID, value);
        return value;
    }
    return HandleClick(state, rect, controlID, type) ? !value : value;
}

void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle* style)
{
    const InputEvent& event = state.GetEvent();
    if (event.type != kGUIRepaint)
        return;
    if (style != nullptr)
        style->Draw(state, rect, content, false, false, false, false);
    // Both tests count: a label spanning y 90 to 110 in a clip visible down to 100 gives no
    // tooltip at 105.
    if (!content.m_Tooltip.IsEmpty() && rect.Contains(event.mousePosition) &&
        state.m_Clip.GetVisibleRect().Contains(event.mousePosition))
        state.SetMouseTooltip(content.m_Tooltip.ToU16String());
}
} // namespace GUIControls
