/*
 * Queues input events and hands each one, or a repaint, to the behaviours that draw GUI. A
 * dispatch moves the saved keyboard state into the shared GUI state, runs a layout pass that also
 * sorts the receivers by depth, then runs them front to back for input or back to front for a
 * repaint, and finally moves the keyboard state out again. The script side is reached only through
 * a table of function pointers, which may be null and are checked before use.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/MemoryPool.h"

namespace
{
GUIManager* gGUIManager = nullptr;
GUIReceiverFunctions gReceiverFunctions;

enum
{
    kMouseDown = 0,
    kMouseUp = 1,
    kMouseMove = 2,
    kKeyDown = 4,
    kRepaint = 7,
    kLayout = 8,
    kIgnore = 11,
};

const int kShiftModifier = 1;

// The receiver list's nodes: a pool of its own, made on first use and kept for the process, so rebuilding
// the list for every event never touches the general heap after warm-up.
MemoryPool& ReceiverPool(size_t nodeSize)
{
    // The first call fixes the node size for good; later arguments are ignored, so callers must
    // all pass the same size.
    static MemoryPool* pool =
        new MemoryPool(false, "mempoolalloc", static_cast<int>(nodeSize), 32768, kMemPoolAlloc);
    return *pool;
}
} // namespace

void SetGUIReceiverFunctions(const GUIReceiverFunctions& functions)
{
    gReceiverFunctions = functions;
}

const GUIReceiverFunctions& GetGUIReceiverFunctions()
{
    return gReceiverFunctions;
}

// The keyboard state

GUIKeyboardState::~GUIKeyboardState()
{
    delete m_Windows;
    delete m_NamedControls;
}

// Ownership of the named controls and windows moves to the state, and the pointers here are nulled
// so that only one side ever deletes them. The comparison before each delete keeps the object
// being handed over from being destroyed when both sides already hold it.
void GUIKeyboardState::LoadInto(GUIState& state)
{
    state.m_KeyboardControl = m_KeyboardControl;
    state.m_ShowKeyboardFocus = m_ShowKeyboardFocus;
    // What the state made outside a dispatch is kept when the manager has nothing yet.
    if (m_NamedControls != nullptr)
    {
        if (state.m_NamedControls != m_NamedControls)
            delete state.m_NamedControls;
        state.m_NamedControls = m_NamedControls;
        m_NamedControls = nullptr;
    }
    if (m_Windows != nullptr)
    {
        if (state.m_Windows != m_Windows)
            delete state.m_Windows;
        state.m_Windows = m_Windows;
        m_Windows = nullptr;
    }
}

// The reverse of LoadInto. Unlike there, a null in the state also replaces what is held here, so
// the state's version wins in every case.
void GUIKeyboardState::StoreFrom(GUIState& state)
{
    m_KeyboardControl = state.m_KeyboardControl;
    m_ShowKeyboardFocus = state.m_ShowKeyboardFocus;
    if (state.m_NamedControls != m_NamedControls)
        delete m_NamedControls;
    m_NamedControls = state.m_NamedControls;
    state.m_NamedControls = nullptr;
    if (state.m_Windows != m_Windows)
        delete m_Windows;
    m_Windows = state.m_Windows;
    state.m_Windows = nullptr;
}

void GUIKeyboardState::EndEvent()
{
    // Windows declared again in the next dispatch bring theirs.
    if (m_Windows != nullptr)
        m_Windows->ReleaseHandles();
}

// The manager

GUIManager::GUIManager()
    : m_MouseUsed(false), m_DidGUIWindowsEatLastEvent(false), m_HeldMouseButtons(0), m_Receivers(nullptr),
      m_LastInputEventTime(0.0f)
{
    // Gives a repaint that comes before any input a defined mouse position.
    m_LastEvent.mousePosition = Vector2f(0.0f, 0.0f);
    m_LastEvent.delta = Vector2f(0.0f, 0.0f);
}

GUIManager::~GUIManager()
{
    ClearReceivers();
    m_Behaviours.Clear();
}

void GUIManager::QueueEvent(const InputEvent& event)
{
    if (gGUIManager != nullptr)
        gGUIManager->QueueOne(event);
}

void GUIManager::QueueOne(const InputEvent& event)
{
    if (event.type == kIgnore)
        return;
    // Moves are not queued and so cause no dispatch of their own; they only update the position
    // that the next Repaint copies.
    if (event.type == kMouseMove)
    {
        m_LastEvent = event;
        return;
    }
    // Buttons outside the mask's 32 bits change nothing.
    const bool maskButton = event.button >= 0 && event.button < 32;
    // Pressing button 1 turns a mask of 0 into 2, and its release clears that bit again without
    // touching other held buttons.
    if (event.type == kMouseDown && maskButton)
        m_HeldMouseButtons |= 1u << event.button;
    else if (event.type == kMouseUp && maskButton)
        m_HeldMouseButtons &= ~(1u << event.button);
    // Other event types, such as drags, leave the time alone; without a time manager the previous
    // value stays.
    if (event.type == kMouseDown || event.type == kMouseUp || event.type == kKeyDown)
    {
        if (const TimeManager* time = GetTimeManager())
            m_LastInputEventTime = static_cast<float>(time->GetRealtimeSinceStartup());
    }
    m_LastEvent = event;
    m_Events.push_back(event);
}

void GUIManager::DoGUIEvents()
{
    TraceServiceCall("GUIManager::DoGUIEvents");
    GUIManager* manager = gGUIManager;
    if (manager == nullptr)
        return;
    while (!manager->m_Events.empty())
    {
        // Removed only after its dispatch, because it is passed by reference from the queue's
        // front. Events queued meanwhile join the back and are handled by this same loop.
        manager->DispatchEvent(manager->m_Events.front(), true);
        manager->m_Events.pop_front();
    }
}

void GUIManager::Repaint()
{
    TraceServiceCall("GUIManager::Repaint");
    GUIManager* manager = gGUIManager;
    if (manager == nullptr)
        return;
    if (InputManager* input = GetInputManager<InputManager>())
        input->SetTextFieldInput(false);
    // A copy, so the stored event keeps its own type while the repaint gets the newest mouse
    // position.
    InputEvent repaint(manager->m_LastEvent);
    repaint.type = kRepaint;
    manager->DispatchEvent(repaint, false);
}

bool GUIManager::GetDidGUIUseMouse()
{
    return gGUIManager != nullptr && gGUIManager->m_MouseUsed;
}

void GUIManager::SetDidGUIWindowsEatLastEvent(bool eaten)
{
    if (gGUIManager != nullptr)
        gGUIManager->m_DidGUIWindowsEatLastEvent = eaten;
}

bool GUIManager::GetDidGUIWindowsEatLastEvent()
{
    return gGUIManager != nullptr && gGUIManager->m_DidGUIWindowsEatLastEvent;
}

float GUIManager::GetLastInputEventTime()
{
    return gGUIManager != nullptr ? gGUIManager->m_LastInputEventTime : 0.0f;
}

void GUIManager::AddGUIBehaviour(ListNode<Behaviour>& node)
{
    // The list's front holds the newest element.
    m_Behaviours.PushFront(node);
}

Behaviour* GUIManager::Resolve(const GUIReceiver& receiver) const
{
    // Receivers are kept as ids and looked up at each use, since an earlier OnGUI may have
    // destroyed the behaviour; the result is then null.
    return DynamicObjectCast<Behaviour>(Object::FindLoadedObjectByID(receiver.object));
}

// Returns whether the event was used. A receiver that is gone counts as not using it, so the
// dispatch goes on to the next one.
bool GUIManager::RunReceiver(const GUIReceiver& receiver, int layoutType)
{
    Behaviour* behaviour = Resolve(receiver);
    if (behaviour == nullptr || gReceiverFunctions.runOnGUI == nullptr)
        return false;
    return gReceiverFunctions.runOnGUI(*behaviour, layoutType, 0);
}

void GUIManager::InsertReceiver(int32_t depth, const GUIReceiver& receiver)
{
    ReceiverNode* node = static_cast<ReceiverNode*>(ReceiverPool(sizeof(ReceiverNode)).Allocate());
    // Without a node the receiver sits out the rest of this dispatch.
    if (node == nullptr)
        return;
    node->depth = depth;
    node->receiver = receiver;
    // After every node of the same or a lower depth: a stable sort by depth as the list grows.
    ReceiverNode* before = nullptr;
    // Inserting depth 0 into 0, 5 stops at the 5 and gives 0, 0, 5, with the new node second. The
    // head therefore has the lowest depth, which is the frontmost receiver.
    for (ReceiverNode* walk = m_Receivers; walk != nullptr && walk->depth <= depth; walk = walk->next)
        before = walk;
    node->prev = before;
    node->next = before != nullptr ? before->next : m_Receivers;
    if (node->next != nullptr)
        node->next->prev = node;
    if (before != nullptr)
        before->next = node;
    else
        m_Receivers = node;
}

void GUIManager::ClearReceivers()
{
    MemoryPool& pool = ReceiverPool(sizeof(ReceiverNode));
    while (m_Receivers != nullptr)
    {
        // Read before the node goes back to the pool, after which its memory may be reused.
        ReceiverNode* next = m_Receivers->next;
        pool.Deallocate(m_Receivers);
        m_Receivers = next;
    }
}

void GUIManager::DispatchEvent(const InputEvent& event, bool eventOrder)
{
    // An OnGUI that starts another dispatch (a screenshot's repaint) would pull the receivers from under
    // this one.
    if (m_Dispatching)
        return;
    GUIState& state = GetGUIState();
    state.SetEvent(event);

    Behaviour* dialog = gReceiverFunctions.getDialogBehaviour != nullptr ? gReceiverFunctions.getDialogBehaviour()
                                                                          : nullptr;
    // Leaves before the keyboard state is loaded, so nothing has to be stored back; the state
    // already has the new event.
    if (m_Behaviours.empty() && dialog == nullptr)
    {
        m_MouseUsed = false;
        return;
    }
    m_Dispatching = true;
    m_KeyboardState.LoadInto(state);

    if (const ScreenManager* screen = GetScreenManager())
    {
        // A point this far out lies in no ordinary control rect, so a locked cursor neither hovers
        // nor clicks.
        if (screen->GetLockCursor())
            state.m_CurrentEvent->mousePosition = Vector2f(-10000.0f, -10000.0f);
    }

    // Kept aside because the layout pass overwrites the event's type and a control that handles
    // the event changes it to used.
    const int type = state.m_CurrentEvent->type;
    int tabDirection = 0;
    // Either character counts as Tab; the shift modifier alone decides the direction, and 0 means
    // no focus move.
    if (type == kKeyDown && (state.m_CurrentEvent->character == 9 || state.m_CurrentEvent->character == 25))
        tabDirection = (state.m_CurrentEvent->modifiers & kShiftModifier) != 0 ? -1 : 1;

    // Receivers with automatic layout; the others run at once, in list order, ahead of all of them.
    bool used = false;
    m_ReceiverArray.clear();
    // A dialog is the sole receiver while it exists; the listed behaviours get nothing from this
    // dispatch.
    if (dialog != nullptr)
    {
        m_ReceiverArray.push_back(GUIReceiver{dialog->GetInstanceID()});
    }
    else
    {
        // Behaviours may leave or join the list while it is walked: each goes back to the end of the list
        // just before it is looked at, so the list keeps its order.
        LinkedList pending;
        pending.Swap(m_Behaviours);
        m_ReceiverArray.reserve(pending.Size());
        while (!pending.empty())
        {
            // Taking from the back visits the oldest first. From C, B, A the front insertions give
            // A, then B, A, then C, B, A, which is the order it started with.
            LinkedListElement* element = pending.back();
            m_Behaviours.PushFront(*element);
            Behaviour* behaviour = static_cast<ListNode<Behaviour>*>(element)->GetData();
            if (behaviour == nullptr)
                continue;
            // Once one of these uses the event the others are skipped, but the loop still runs on
            // to restore the list and collect the receivers with layout.
            if (gReceiverFunctions.usesGUILayout != nullptr && gReceiverFunctions.usesGUILayout(*behaviour))
                m_ReceiverArray.push_back(GUIReceiver{behaviour->GetInstanceID()});
            else if (!used && gReceiverFunctions.runOnGUI != nullptr)
                used = gReceiverFunctions.runOnGUI(*behaviour, 0, 0) || used;
        }
    }

    // Done even when no receiver was collected, or the loops below would walk the previous
    // dispatch's nodes.
    ClearReceivers();
    if (!m_ReceiverArray.empty())
    {
        state.m_CurrentEvent->type = kLayout;
        GUIWindows::BeginWindows(state, true);
        for (const GUIReceiver& receiver : m_ReceiverArray)
        {
            if (Resolve(receiver) == nullptr)
                continue;
            RunReceiver(receiver, 1);
            // The depth is read right after the run, so the receiver is sorted by the value its
            // own OnGUI left in the state.
            InsertReceiver(state.m_Depth, receiver);
        }
        state.m_Clip.BeginOnGUI(*state.m_CurrentEvent);
        GUIWindows::EndWindows(state);
        state.m_Clip.EndOnGUI(*state.m_CurrentEvent);
        state.m_CurrentEvent->type = type;
    }

    if (eventOrder)
    {
        // The flag carries over from one input event to the next, and a repaint starts it at 0
        // again.
        state.m_MouseUsed = m_MouseUsed ? 1 : 0;
        bool windowsHadEvent = false;
        for (ReceiverNode* node = m_Receivers; node != nullptr && !used; node = node->next)
        {
            // Windows are handled once, around the first receiver of depth 1 or more, or around
            // the last if there is none. With depths 0, 3 and 5 they begin just before the
            // receiver of depth 3, provided the one at 0 left the event unused.
            const bool windowsHere = !windowsHadEvent && (node->next == nullptr || node->depth >= 1);
            if (windowsHere)
            {
                GUIWindows::BeginWindows(state, true);
                windowsHadEvent = true;
            }
            used = RunReceiver(node->receiver, 1);
            if (windowsHere)
                GUIWindows::EndWindows(state);
        }
        // A click that no control took removes keyboard focus.
        if (type == kMouseDown && !used)
            state.m_KeyboardControl = 0;
        if ((type == kMouseDown || type == kMouseUp) && used)
            state.m_MouseUsed = 1;
    }
    else
    {
        state.m_MouseUsed = 0;
        m_MouseUsed = false;
        GUIWindows::BeginWindows(state, true);
        // Painting starts at the highest depth, so lower depths are drawn later and end up on top.
        // Results are ignored because every receiver has to paint.
        ReceiverNode* back = m_Receivers;
        while (back != nullptr && back->next != nullptr)
            back = back->next;
        bool windowsDrawn = false;
        for (ReceiverNode* node = back; node != nullptr; node = node->prev)
        {
            // Windows go in front of every receiver of depth 1 or more and behind the rest.
            const bool windowsHere = !windowsDrawn && (node->prev == nullptr || node->prev->depth <= 0);
            RunReceiver(node->receiver, 1);
            if (windowsHere)
            {
                windowsDrawn = true;
                state.m_Clip.BeginOnGUI(*state.m_CurrentEvent);
                GUIWindows::EndWindows(state);
                state.m_Clip.EndOnGUI(*state.m_CurrentEvent);
            }
        }
    }

    // Focus moves only when no receiver took the key itself. This must come before StoreFrom,
    // which copies the keyboard control out of the state.
    if (tabDirection != 0 && !used && m_Receivers != nullptr)
    {
        m_TabLists.clear();
        // Inside a focused window Tab cycles through that window's controls alone.
        if (GUIWindow* focused = GUIWindows::GetFocusedWindow(state))
        {
            m_TabLists.push_back(&focused->m_Controls);
        }
        else if (gReceiverFunctions.getScriptGUIState != nullptr)
        {
            for (ReceiverNode* node = m_Receivers; node != nullptr; node = node->next)
            {
                if (Behaviour* behaviour = Resolve(node->receiver))
                    m_TabLists.push_back(gReceiverFunctions.getScriptGUIState(*behaviour));
            }
        }
        state.MoveKeyboardFocus(m_TabLists.data(), m_TabLists.size(), tabDirection > 0);
    }

    // StoreFrom has to come first: it brings the windows back to the manager's side, where
    // EndEvent releases their handles.
    m_KeyboardState.StoreFrom(state);
    m_KeyboardState.EndEvent();
    m_MouseUsed = state.m_MouseUsed != 0;
    m_Dispatching = false;
}

void CreateGUIManager()
{
    if (gGUIManager != nullptr)
        return;
    gGUIManager = HALVO_NEW(GUIManager, kMemDefault)();
    CreateGUIState();
}

void DestroyGUIManager()
{
    if (gGUIManager == nullptr)
        return;
    // The state goes first, while the manager still exists; the manager's destruction then deletes
    // the keyboard state it holds.
    DestroyGUIState();
    HALVO_DELETE(gGUIManager, kMemDefault);
    gGUIManager = nullptr;
}

GUIManager* GetGUIManagerPtr()
{
    return gGUIManager;
}

GUIManager& GetGUIManager()
{
    // Creates the manager and the GUI state on demand, whereas GetGUIManagerPtr returns null until
    // something has created them.
    if (gGUIManager == nullptr)
        CreateGUIManager();
    return *gGUIManager;
}
