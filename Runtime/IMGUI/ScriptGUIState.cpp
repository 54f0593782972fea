/*
 * Hands out control ids in asking order and picks the control that Tab moves to. BeginEvent resets
 * the cursor and the tab tracking before an OnGUI call; GetNext then matches or adds records and,
 * on key-down, notes the focusable controls around the focused one. FindNextKeyboardControl reads
 * those notes, so it needs a finished key-down pass over the lists.
 */
#include "Runtime/IMGUI/ScriptGUIState.h"

namespace
{
enum
{
    kKeyDownEvent = 4,
    kUsedEvent = 12,
};
} // namespace

GUIRunState& GetGUIRunState()
{
    // Outlives every GUI state and manager: ids handed out stay unique for the process.
    static GUIRunState* state = new GUIRunState();
    return *state;
}

void ScriptGUIState::BeginEvent()
{
    m_Cursor = 0;
    m_TabState = kLookingForFocus;
    m_FirstFocusable = m_LastFocusable = m_BeforeFocused = m_AfterFocused = -1;
    m_HasKeyboardFocus = false;
}

int32_t ScriptGUIState::GetNext(GUIRunState& run, int rawEventType, bool guiEnabled, int32_t keyboardControl,
                                int32_t hint, int focusType)
{
    if (rawEventType == kUsedEvent)
        return -1;
    const bool focusable = IsFocusable(focusType);

    int32_t id = 0;
    const size_t count = m_Controls.size();
    for (size_t i = static_cast<size_t>(m_Cursor); i < count; ++i)
    {
        if (m_Controls[i].hint == hint)
        {
            id = m_Controls[i].id;
            m_Cursor = static_cast<int32_t>(i + 1);
            break;
        }
    }
    // Ids start at 1, so 0 can mean that no record matched. The new record goes to the end and the
    // cursor behind it: with records A, B and the calls A, C, B, the last B finds nothing after C
    // and gets a new record as well.
    if (id == 0)
    {
        id = run.TakeControlID();
        m_Controls.push_back(Control{hint, id, focusable});
        m_Cursor = static_cast<int32_t>(m_Controls.size());
    }

    if (rawEventType == kKeyDownEvent && guiEnabled && focusable)
    {
        if (m_TabState == kFocusSeen)
        {
            m_AfterFocused = id;
            m_TabState = kAfterFocusSeen;
        }
        else if (m_TabState == kLookingForFocus)
        {
            if (m_FirstFocusable == -1)
                m_FirstFocusable = id;
            if (id == keyboardControl)
            {
                m_TabState = kFocusSeen;
                m_HasKeyboardFocus = true;
            }
            else
            {
                // Overwritten by each focusable control until the focused one turns up, so it ends
                // as the direct neighbour before it.
                m_BeforeFocused = id;
            }
        }
        m_LastFocusable = id;
    }
    return id;
}

int32_t FindNextKeyboardControl(ScriptGUIState* const* lists, size_t count, bool forward)
{
    if (count == 0)
        return 0;
    size_t focused = count;
    for (size_t i = 0; i < count; ++i)
    {
        if (lists[i] != nullptr && lists[i]->m_HasKeyboardFocus)
        {
            focused = i;
            break;
        }
    }
    const bool hasFocus = focused < count;

    if (forward)
    {
        if (hasFocus && lists[focused]->m_AfterFocused != -1)
            return lists[focused]->m_AfterFocused;
        // The focused list comes last: with three lists and focus in list 1 the order is 2, 0, 1,
        // so Tab in a lone list wraps to its own first control.
        const size_t start = hasFocus ? (focused + 1) % count : 0;
        for (size_t step = 0; step < count; ++step)
        {
            const ScriptGUIState* list = lists[(start + step) % count];
            if (list != nullptr && list->m_FirstFocusable != -1)
                return list->m_FirstFocusable;
        }
        return 0;
    }

    if (hasFocus && lists[focused]->m_BeforeFocused != -1)
        return lists[focused]->m_BeforeFocused;
    // With focus at k: k-1 down to k itself, wrapping; without: the last list down to the first.
    const size_t first = hasFocus ? (focused + count - 1) % count : count - 1;
    for (size_t step = 0; step < count; ++step)
    {
        const ScriptGUIState* list = lists[(first + count - step) % count];
        if (list != nullptr && list->m_LastFocusable != -1)
            return list->m_LastFocusable;
    }
    return 0;
}
