/*
 * Keeps the windows that scripts declare in a front-to-back list and runs their script functions
 * for the events they should see. DoWindow only records a declaration: rect, title, script objects
 * and the GUI settings of that moment. BeginWindows hands an input event to at most one window,
 * while EndWindows runs the whole list for layout and repaint. In a layout pass the order must be
 * BeginWindows, declarations, EndWindows, because a window not declared in between is removed.
 * Drag, focus and depth calls change the same records, and the next sort, pass or declaration acts
 * on them.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/Vector3.h"

namespace
{
const char* const kGUIWindowsSource = "Runtime/IMGUI/GUIWindows";

// Either function may be null: without nativeStyle no window frame is drawn, without
// callWindowFunction an error is logged instead of the call.
GUIWindowScriptFunctions gScriptFunctions;

// One drag at a time for the whole process.
struct DragState
{
    // Pointer minus window origin at the press, both in absolute coordinates, so the window keeps
    // its place under the pointer while it moves.
    Vector2f offset = Vector2f(0.0f, 0.0f);
    // The size at the press; each drag step writes it back, so a drag changes the position and
    // never the size.
    float width = 0.0f;
    float height = 0.0f;
};
DragState gDrag;

// Script objects are held through collector handles and looked up at each use, so no raw object
// pointer is stored in a window between events.
MonoObject* Target(uint32_t handle)
{
    return reinterpret_cast<MonoObject*>(GetScriptingGCHandleTarget(handle));
}

uint32_t TakeHandle(MonoObject* object)
{
    return CreateScriptingGCHandle(reinterpret_cast<ScriptingObjectWrapper*>(object));
}

// False once the handles were released and the script has not declared the window again; such a
// window stays in the list but is not run.
bool HasFunction(const GUIWindow& window)
{
    return Target(window.m_Function) != nullptr;
}

// What the GUI state holds that window passes change and put back.
struct SavedGUISettings
{
    // Taken before a pass, because RunWindow and the search under the mouse overwrite these
    // settings and leave them changed.
    explicit SavedGUISettings(const GUIState& state)
        : matrix(state.m_Clip.GetMatrix()), color(state.m_Color), backgroundColor(state.m_BackgroundColor),
          contentColor(state.m_ContentColor), enabled(state.m_Enabled)
    {
    }

    void Restore(GUIState& state) const
    {
        state.m_Clip.SetMatrix(state.GetEvent(), matrix);
        state.m_Color = color;
        state.m_BackgroundColor = backgroundColor;
        state.m_ContentColor = contentColor;
        state.m_Enabled = enabled;
    }

    Matrix4x4f matrix;
    ColorRGBAf color;
    ColorRGBAf backgroundColor;
    ColorRGBAf contentColor;
    int32_t enabled;
};

// Front to back; each window's rect tested under its own matrix.
GUIWindow* FindWindowUnderMouse(GUIState& state, GUIWindowList& list)
{
    // On return the clip still has the matrix of the last window tested, so the caller has to
    // restore its own.
    InputEvent& event = state.GetEvent();
    for (GUIWindow* window : list.windows)
    {
        // The matrix must be set before the test: the event's mouse position is read in the space
        // of the window being tested.
        state.m_Clip.SetMatrix(event, window->m_Matrix);
        if (window->m_Rect.Contains(event.mousePosition))
            return window;
    }
    return nullptr;
}

// Runs one window with the settings stored at its declaration: frame first, then the script
// function inside the window's clip. Colours, enabled flag and matrix are not put back here;
// BeginWindows and EndWindows do that after their pass.
void RunWindow(GUIState& state, GUIWindowList& list, GUIWindow& window)
{
    InputEvent& event = state.GetEvent();
    state.m_Color = window.m_Color;
    state.m_BackgroundColor = window.m_BackgroundColor;
    state.m_ContentColor = window.m_ContentColor;
    state.m_Enabled = window.m_Enabled ? 1 : 0;
    state.m_Clip.SetMatrix(event, window.m_Matrix);
    // Kept so that a window run from inside another window's function gives the outer one back as
    // the current window.
    GUIWindow* const outer = list.currentWindow;
    list.currentWindow = &window;
    // While this count is above zero, Remove retires the window instead of deleting it, which
    // keeps the reference used below valid even if the script drops its own window.
    ++window.m_Running;

    // Focus and pointer position are read before the script function runs, since that may change
    // the focus, and before the clip below is pushed, since m_Rect is in the coordinates outside
    // it.
    const bool focused = list.focusedWindow == window.m_ID;
    const bool mouseInside = window.m_Rect.Contains(event.mousePosition);
    if (event.type == kGUIRepaint && mouseInside)
        state.m_MouseUsed = 1;
    const int32_t showKeyboardFocus = state.m_ShowKeyboardFocus;
    if (event.type == kGUIRepaint && gScriptFunctions.nativeStyle != nullptr)
    {
        MonoObject* managedStyle = Target(window.m_Style);
        const GUIStyle* style =
            managedStyle != nullptr ? gScriptFunctions.nativeStyle(managedStyle) : nullptr;
        // Without a style the frame and title are left out, but the window function still runs.
        if (style != nullptr)
        {
            GUIContent title;
            title.m_Text.Borrow(window.m_Title.text, window.m_Title.length);
            title.m_Tooltip.Borrow(window.m_Tooltip.text, window.m_Tooltip.length);
            title.m_Image = window.m_Image;
            style->Draw(state, window.m_Rect, title, mouseInside, false, focused, false);
        }
    }

    // Pushed after the frame is drawn, because the frame uses m_Rect in outer coordinates while
    // the function draws relative to the window's corner.
    state.m_Clip.Push(event, window.m_Rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // Counted with the window's own clip included. If this is 3 and the function throws at 5, two
    // pops lead back to 3 and the last one to 2, the count before the window.
    const size_t clipCount = state.m_Clip.GetClipCount();
    ScriptGUIState* const objectState = state.m_ObjectGUIState;
    // The window has its own control list, so its control ids are kept apart from those of the
    // script that was running; that script's list is put back after the call.
    state.BeginOnGUI(window.m_Controls);
    // Controls show keyboard focus only in the focused window; the former value returns after the
    // call.
    state.m_ShowKeyboardFocus = focused ? 1 : 0;

    bool completed = true;
    if (gScriptFunctions.callWindowFunction != nullptr)
    {
        completed = gScriptFunctions.callWindowFunction(
            Target(window.m_Function), window.m_ID, Target(window.m_Skin), window.m_ForceRect,
            window.m_Rect.width, window.m_Rect.height, Target(window.m_Style));
    }
    else
    {
        // Reported once per process, as this point is reached for every window on every event.
        static bool reported = false;
        if (!reported)
            LogMessage("GUI window functions cannot run: no window call was installed", 0, kGUIWindowsSource,
                       0, kLogModeError);
        reported = true;
    }

    state.EndOnGUI();
    state.m_ObjectGUIState = objectState;
    // A function that threw cannot have balanced its clips: back to the window's own, then out of it.
    if (!completed)
        while (state.m_Clip.GetClipCount() > clipCount)
            state.m_Clip.Pop(event);
    // If the function already popped the window's clip, the count is lower and another pop would
    // take a clip of the caller.
    if (state.m_Clip.GetClipCount() >= clipCount)
        state.m_Clip.Pop(event);
    list.currentWindow = outer;
    state.m_ShowKeyboardFocus = showKeyboardFocus;

    // Only the outermost run of a window may free it. A window removed during its own function
    // waits in the retired list until here, and nothing may touch it after the delete.
    if (--window.m_Running == 0)
    {
        const auto it = std::find(list.retired.begin(), list.retired.end(), &window);
        if (it != list.retired.end())
        {
            list.retired.erase(it);
            HALVO_DELETE(&window, kMemDefault);
        }
    }
}

void RunIfItHasAFunction(GUIState& state, GUIWindowList& list, GUIWindow* window)
{
    if (window != nullptr && HasFunction(*window))
        RunWindow(state, list, *window);
}

// A window function may declare, remove or reorder windows: the pass walks the ids it started with and
// finds each window again, skipping those gone meanwhile.
// The ids go on the end of the list's scratch, which a nested pass extends and gives back in turn, so
// warm passes allocate nothing; read by index, as a nested pass may move the storage.
void RunAll(GUIState& state, GUIWindowList& list, bool frontToBack)
{
    std::vector<int32_t>& ids = list.passIDs;
    // Only the part from here on belongs to this pass. With three ids of an outer pass present,
    // start is 3, and the reversal and the final resize leave those three alone.
    const size_t start = ids.size();
    for (const GUIWindow* window : list.windows)
        ids.push_back(window->m_ID);
    const size_t end = ids.size();
    if (!frontToBack)
        std::reverse(ids.begin() + static_cast<std::ptrdiff_t>(start), ids.end());
    for (size_t i = start; i < end; ++i)
        RunIfItHasAFunction(state, list, list.Find(ids[i]));
    ids.resize(start);
}
} // namespace

void SetGUIWindowScriptFunctions(const GUIWindowScriptFunctions& functions)
{
    gScriptFunctions = functions;
}

const GUIWindowScriptFunctions& GetGUIWindowScriptFunctions()
{
    return gScriptFunctions;
}

// A window

GUIWindow::~GUIWindow()
{
    ReleaseHandles();
}

// Zeroing the fields matters because a window is released repeatedly, by each declaration, by the
// end of a pass and by the destructor; a stale number would free a handle twice.
void GUIWindow::ReleaseHandles()
{
    FreeScriptingGCHandle(m_Function);
    FreeScriptingGCHandle(m_Skin);
    FreeScriptingGCHandle(m_Style);
    m_Function = m_Skin = m_Style = 0;
}

// The list

GUIWindowList::~GUIWindowList()
{
    // A window is in one of the two lists, never both, since Remove erases it from the first
    // before adding it to the second; so each is deleted once.
    for (GUIWindow* window : windows)
        HALVO_DELETE(window, kMemDefault);
    for (GUIWindow* window : retired)
        HALVO_DELETE(window, kMemDefault);
}

GUIWindow* GUIWindowList::Find(int32_t id) const
{
    for (GUIWindow* window : windows)
        if (window->m_ID == id)
            return window;
    return nullptr;
}

// Orders by depth, lowest in front, then renumbers from 0. Depths 0, 1, -1, -1 for A, B, C, D give
// C, D, A, B with depths 0 to 3; the strict comparison keeps C before D. The renumbering is what
// lets callers use -1 for "in front of all".
void GUIWindowList::Sort()
{
    // Stable and in place: a handful of windows, mostly in order already, and no temporary buffer.
    for (size_t i = 1; i < windows.size(); ++i)
    {
        GUIWindow* const moving = windows[i];
        size_t j = i;
        for (; j > 0 && windows[j - 1]->m_Depth > moving->m_Depth; --j)
            windows[j] = windows[j - 1];
        windows[j] = moving;
    }
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->m_Depth = static_cast<int32_t>(i);
    needsSort = false;
}

void GUIWindowList::ReleaseHandles()
{
    for (GUIWindow* window : windows)
        window->ReleaseHandles();
    for (GUIWindow* window : retired)
        window->ReleaseHandles();
}

void GUIWindowList::Remove(GUIWindow* window)
{
    const auto it = std::find(windows.begin(), windows.end(), window);
    if (it == windows.end())
        return;
    windows.erase(it);
    // The removal leaves a gap in the depths, which the next sort closes.
    needsSort = true;
    if (window->m_Running > 0)
    {
        // The script objects are let go at once, though the record itself must outlive the running
        // function.
        window->ReleaseHandles();
        retired.push_back(window);
        return;
    }
    HALVO_DELETE(window, kMemDefault);
}

// The operations

namespace GUIWindows
{
// Creates or updates the record for this id and returns the rect in force. The script has to pass
// that rect back next time, or a drag is lost. The window function is not run here.
Rectf DoWindow(GUIState& state, int id, const Rectf& clientRect, MonoObject* function,
               const GUIContent& title, MonoObject* style, MonoObject* skin, bool forceRect)
{
    GUIWindowList& list = state.GetOrCreateWindows();
    GUIWindow* window = list.Find(id);
    if (window == nullptr)
    {
        window = HALVO_NEW(GUIWindow, kMemDefault)();
        window->m_ID = id;
        // In front of all sorted windows after the next sort; of several new ones, the first
        // declared is frontmost.
        window->m_Depth = -1;
        list.windows.push_back(window);
        list.needsSort = true;
    }
    // A rect changed by a drag or MoveWindow wins over the script's for one declaration. Dragged
    // from x 10 to 30, the window is declared with 10, keeps 30 and returns 30; the declaration
    // after that is taken as given.
    if (window->m_Moved)
        window->m_Moved = false;
    else
        window->m_Rect = clientRect;

    window->m_Title = title.m_Text;
    window->m_Tooltip = title.m_Tooltip;
    window->m_Image = title.m_Image;

    // The handles of the previous declaration are freed before new ones overwrite them; otherwise
    // they would leak and keep the old objects alive.
    window->ReleaseHandles();
    window->m_Style = TakeHandle(style);
    window->m_Function = TakeHandle(function);
    window->m_Skin = TakeHandle(skin);

    // Saves the window from removal at the end of this layout pass.
    window->m_Touched = true;
    // The function runs later, when the GUI state holds other values, so the settings at the
    // declaration are stored with the window.
    window->m_Enabled = state.m_Enabled != 0;
    window->m_Color = state.m_Color;
    window->m_BackgroundColor = state.m_BackgroundColor;
    window->m_ContentColor = state.m_ContentColor;
    window->m_Matrix = state.m_Clip.GetMatrix();
    window->m_ForceRect = forceRect;
    return window->m_Rect;
}

void BeginWindows(GUIState& state, bool clipAround)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return;
    InputEvent& event = state.GetEvent();
    const SavedGUISettings saved(state);
    if (clipAround)
        state.m_Clip.BeginOnGUI(event);
    // Must come before the switch: the search under the mouse takes the first hit as the frontmost
    // window.
    if (list->needsSort)
        list->Sort();

    switch (event.type)
    {
    case kGUIMouseDown:
    case kGUIScrollWheel:
    {
        // Cleared first, so a press or scroll outside all windows leaves none focused.
        list->focusedWindow = -1;
        GUIWindow* window = FindWindowUnderMouse(state, *list);
        if (window != nullptr)
        {
            // The list is sorted here, with depths from 0 up, so -1 is the single lowest value and
            // the window becomes the front one.
            window->m_Depth = -1;
            list->focusedWindow = window->m_ID;
            list->Sort();
            RunIfItHasAFunction(state, *list, window);
        }
        break;
    }
    case kGUIMouseUp:
    case kGUIMouseMove:
    case kGUIMouseDrag:
        // While a control is hot, the events stay with the focused window even if the pointer has
        // left it, so a drag or release reaches the control that took the press. Otherwise the
        // window under the pointer gets them.
        if (state.m_EternalGUIState->m_HotControl != 0)
            RunIfItHasAFunction(state, *list, list->Find(list->focusedWindow));
        else
            RunIfItHasAFunction(state, *list, FindWindowUnderMouse(state, *list));
        break;
    case kGUIRepaint:
        // Nothing was changed; the clip stack stays begun for the drawing that follows.
        return;
    case kGUILayout:
        // DoWindow sets the mark again during the pass; EndWindows removes those still without it.
        for (GUIWindow* window : list->windows)
            window->m_Touched = false;
        break;
    case kGUIDragUpdated:
    case kGUIDragPerform:
    case 15:
        RunIfItHasAFunction(state, *list, FindWindowUnderMouse(state, *list));
        break;
    default:
        // Key events and other types without a case go to the focused window; if its id finds no
        // window, nothing runs.
        RunIfItHasAFunction(state, *list, list->Find(list->focusedWindow));
        break;
    }

    saved.Restore(state);
    if (clipAround)
        state.m_Clip.EndOnGUI(event);
}

void EndWindows(GUIState& state)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return;
    InputEvent& event = state.GetEvent();
    const SavedGUISettings saved(state);
    // Read once, because a window function may change the event's type, and the choice to release
    // handles below depends on the type the pass began with.
    const int type = event.type;
    if (type == kGUIRepaint)
    {
        // Back to front, so windows nearer the front are painted over those behind.
        RunAll(state, *list, false);
    }
    else if (type == kGUILayout)
    {
        // Walks from the end, since Remove erases from the list and shifts the entries after the
        // removed one.
        for (size_t i = list->windows.size(); i-- > 0;)
        {
            if (i < list->windows.size() && !list->windows[i]->m_Touched)
                list->Remove(list->windows[i]);
        }
        // The focused id may belong to a window just removed, or have been set by FocusWindow for
        // one never declared.
        if (list->Find(list->focusedWindow) == nullptr)
            list->focusedWindow = -1;
        if (list->needsSort)
            list->Sort();
        RunAll(state, *list, true);
    }
    saved.Restore(state);
    // The layout pass keeps the scripts' objects for the pass that follows it in the same dispatch.
    if (type != kGUILayout)
        list->ReleaseHandles();
}

void DragWindow(GUIState& state, const Rectf& rect)
{
    GUIWindowList* list = state.m_Windows;
    GUIWindow* window = list != nullptr ? list->currentWindow : nullptr;
    if (window == nullptr)
    {
        LogMessage("Dragwindow can only be called within a window callback", 0, kGUIWindowsSource, 0,
                   kLogModeError);
        return;
    }
    // Requested for every event type, not just mouse events, because control ids depend on the
    // order of requests and must agree between events.
    const int id = state.GetControlID(0, kFocusPassive, nullptr);
    InputEvent& event = state.GetEvent();
    GUIRunState& run = *state.m_EternalGUIState;
    switch (state.GetEventTypeForControl(event, id))
    {
    case kGUIMouseDown:
        if (rect.Contains(event.mousePosition))
        {
            // Being hot is what makes BeginWindows keep sending drags and the release to this
            // window, which the press has focused.
            run.m_HotControl = id;
            event.type = kGUIUsed;
            const Vector2f absolute = state.m_Clip.GetAbsoluteMousePosition();
            // The corner is taken through the window's matrix, so it can be compared with the
            // absolute pointer. With an identity matrix, a window at (100, 50) pressed at (110,
            // 55) gives the offset (10, 5).
            const Vector3f origin =
                window->m_Matrix.MultiplyPoint3(Vector3f(window->m_Rect.x, window->m_Rect.y, 0.0f));
            gDrag.offset = Vector2f(absolute.x - origin.x, absolute.y - origin.y);
            gDrag.width = window->m_Rect.width;
            gDrag.height = window->m_Rect.height;
        }
        break;
    case kGUIMouseDrag:
        if (run.m_HotControl == id)
        {
            const Vector2f absolute = state.m_Clip.GetAbsoluteMousePosition();
            Matrix4x4f inverse = window->m_Matrix;
            // Window matrices come from the GUI matrix, which only ever takes invertible ones.
            if (inverse.Invert_Full())
            {
                // The new corner is found in absolute coordinates and mapped back into the
                // window's space. Continuing that example, a pointer at (150, 75) less (10, 5)
                // puts the window at (140, 70).
                const Vector3f position = inverse.MultiplyPoint3(
                    Vector3f(absolute.x - gDrag.offset.x, absolute.y - gDrag.offset.y, 0.0f));
                window->m_Rect = Rectf(position.x, position.y, gDrag.width, gDrag.height);
                // Keeps the next DoWindow from overwriting the new position with the script's
                // older rect.
                window->m_Moved = true;
            }
            event.type = kGUIUsed;
        }
        break;
    case kGUIMouseUp:
        if (run.m_HotControl == id)
        {
            // With no hot control left, BeginWindows sends moves by pointer position again.
            run.m_HotControl = 0;
            event.type = kGUIUsed;
        }
        break;
    default:
        break;
    }
}

// The id is not checked here; if no window has it at the end of the next layout pass, EndWindows
// clears the focus.
void FocusWindow(GUIState& state, int id)
{
    if (state.m_Windows != nullptr)
        state.m_Windows->focusedWindow = id;
}

void UnfocusWindow(GUIState& state)
{
    if (state.m_Windows != nullptr)
        state.m_Windows->focusedWindow = -1;
}

void BringWindowToFront(GUIState& state, int id)
{
    GUIWindowList* list = state.m_Windows;
    GUIWindow* window = list != nullptr ? list->Find(id) : nullptr;
    if (window == nullptr)
        return;
    // Starting from 0 and going one below the lowest also works several times before a sort: the
    // first window raised gets -1, the next -2 and so ends up in front of it.
    int32_t lowest = 0;
    for (const GUIWindow* other : list->windows)
        lowest = std::min(lowest, other->m_Depth);
    window->m_Depth = lowest - 1;
    list->needsSort = true;
}

void BringWindowToBack(GUIState& state, int id)
{
    GUIWindowList* list = state.m_Windows;
    GUIWindow* window = list != nullptr ? list->Find(id) : nullptr;
    if (window == nullptr)
        return;
    // The mirror of bringing to front: with depths 0, 1 and 2 the window gets 3, which the next
    // sort renumbers to 2.
    int32_t highest = 0;
    for (const GUIWindow* other : list->windows)
        highest = std::max(highest, other->m_Depth);
    window->m_Depth = highest + 1;
    list->needsSort = true;
}

Rectf GetWindowRect(const GUIState& state, int id)
{
    const GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->Find(id) : nullptr;
    return window != nullptr ? window->m_Rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void MoveWindow(GUIState& state, int id, const Rectf& rect)
{
    GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->Find(id) : nullptr;
    if (window == nullptr)
        return;
    const Rectf& own = window->m_Rect;
    // An equal rect must not set the moved mark, or the next declaration would ignore the rect the
    // script passes.
    if (own.x != rect.x || own.y != rect.y || own.width != rect.width || own.height != rect.height)
    {
        window->m_Rect = rect;
        window->m_Moved = true;
    }
}

// Looked up by id at each call, so a focused window that has been removed gives null, not a
// dangling pointer.
GUIWindow* GetFocusedWindow(const GUIState& state)
{
    return state.m_Windows != nullptr ? state.m_Windows->Find(state.m_Windows->focusedWindow) : nullptr;
}

// Gives -1 outside a window function; inside nested ones it is the innermost window's id.
int32_t GetCurrentWindowID(const GUIState& state)
{
    const GUIWindowList* list = state.m_Windows;
    return list != nullptr && list->currentWindow != nullptr ? list->currentWindow->m_ID : -1;
}
} // namespace GUIWindows
