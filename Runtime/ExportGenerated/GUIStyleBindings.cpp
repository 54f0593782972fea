// HalvoEngine.GUIStyleState, RectOffset, GUIStyle and Event: handles over the GUI's native records.

#include <cstdint>
#include <cstring>
#include <string>

#include <mono/metadata/object.h>

#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/ExportGenerated/GUIContentConversion.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/Thread.h"
#include "core-math/Color.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"

namespace
{
// The handle's record, or null with System.NullReferenceException ("") pending.
template <class T> T* Self(MonoObject* self)
{
    // The cast is unchecked: nothing here compares the handle's class with T, so each binding has
    // to name the record type that its own Init stored.
    T* record = static_cast<T*>(GetNativePointerField(self));
    // The raise only leaves an exception pending and control comes back here, so null is still
    // returned. Callers test the result and leave early; the script sees the exception once the
    // internal call returns.
    if (record == nullptr)
        ThrowScriptNullArgument("%s", "");
    return record;
}

// One instance per record type gives the release queue a plain function taking void* while the
// delete still sees the real type, so the right destructor runs.
template <class T> void DeleteRecord(void* record)
{
    delete static_cast<T*>(record);
}

// The GUI state may still point at a freed event record (the master event goes with its domain): it falls
// back to its own record.
template <> void DeleteRecord<InputEvent>(void* record)
{
    // Fetched as a pointer and tested, since a record can be released when there is no GUI state
    // left to repair.
    GUIState* state = GetGUIStatePtr();
    // The state is repaired before the delete below, so m_CurrentEvent does not hold a freed
    // address in between. Records other than the current one leave the state alone.
    if (state != nullptr && state->m_CurrentEvent == record)
        state->SetCurrentEventRecord(nullptr);
    delete static_cast<InputEvent*>(record);
}

// Finalisers run on the runtime's finaliser thread: there the record goes to the main thread. The field is
// cleared first, so a second call frees nothing.
template <class T> void ReleaseOwned(MonoObject* self)
{
    // Read directly and not through Self: a handle with no record is a normal case here, such as a
    // finaliser after an explicit Cleanup, and must not raise.
    void* record = GetNativePointerField(self);
    if (record == nullptr)
        return;
    SetNativePointerField(self, nullptr);
    // Main-thread deletion matters most for InputEvent, whose DeleteRecord reads and may change
    // the GUI state.
    if (!IsCurrentThread(Thread::mainThreadId))
    {
        // The queue gets the record's address and not the managed object, which may be collected
        // before the main thread gets to it. DeleteRecord<T> carries the type along with the
        // address.
        QueueMainThreadRelease(&DeleteRecord<T>, record);
        return;
    }
    // On the main thread the releases left by finalisers are run first, then this record is freed
    // at once.
    RunQueuedMainThreadReleases();
    DeleteRecord<T>(record);
}

// HalvoEngine.GUIStyleState

void GUIStyleState_Init(MonoObject* self)
{
    // The handle's pointer field is what Cleanup later reads to free this record, so each record
    // made by an Init is paired with one Cleanup.
    SetNativePointerField(self, new GUIStyleState());
}
void GUIStyleState_Cleanup(MonoObject* self)
{
    ReleaseOwned<GUIStyleState>(self);
}
void GUIStyleState_INTERNAL_set_textColor(MonoObject* self, const ColorRGBAf* value)
{
    // Self and the null test share one condition: with no record the exception is pending and the
    // assignment is skipped. The other setters follow the same pattern.
    if (GUIStyleState* state = Self<GUIStyleState>(self))
        state->m_TextColor = *value;
}
void GUIStyleState_INTERNAL_get_textColor(MonoObject* self, ColorRGBAf* value)
{
    // With no record, *value keeps whatever the caller put there. Getters that return their result
    // give zero or null instead.
    if (const GUIStyleState* state = Self<GUIStyleState>(self))
        *value = state->m_TextColor;
}

// HalvoEngine.RectOffset

void RectOffset_Init(MonoObject* self)
{
    SetNativePointerField(self, new RectOffset());
}
void RectOffset_Cleanup(MonoObject* self)
{
    ReleaseOwned<RectOffset>(self);
}

// Generates one getter and setter pair. RECT_OFFSET_FIELD(left, m_Left) defines
// RectOffset_get_left, which returns offset->m_Left or 0, and RectOffset_set_left, which stores
// the int unchanged, so negative values are accepted.
#define RECT_OFFSET_FIELD(name, field)                                                                               \
    int RectOffset_get_##name(MonoObject* self)                                                                   \
    {                                                                                                              \
        const RectOffset* offset = Self<RectOffset>(self);                                                         \
        return offset != nullptr ? offset->field : 0;                                                              \
    }                                                                                                              \
    void RectOffset_set_##name(MonoObject* self, int value)                                                       \
    {                                                                                                              \
        if (RectOffset* offset = Self<RectOffset>(self))                                                           \
            offset->field = value;                                                                                 \
    }
// The first argument becomes part of the function name that STYLE_CALL pastes together again in
// the table below, so renaming one here means renaming its two entries there.
RECT_OFFSET_FIELD(left, m_Left)
RECT_OFFSET_FIELD(right, m_Right)
RECT_OFFSET_FIELD(top, m_Top)
RECT_OFFSET_FIELD(bottom, m_Bottom)
#undef RECT_OFFSET_FIELD

int RectOffset_get_horizontal(MonoObject* self)
{
    const RectOffset* offset = Self<RectOffset>(self);
    // Computed by the record on each call and not stored, so it follows later changes to the
    // edges. The 0 goes with a pending exception and is not a measured width.
    return offset != nullptr ? offset->GetHorizontal() : 0;
}
int RectOffset_get_vertical(MonoObject* self)
{
    const RectOffset* offset = Self<RectOffset>(self);
    return offset != nullptr ? offset->GetVertical() : 0;
}
Rectf RectOffset_INTERNAL_CALL_Add(MonoObject* self, const Rectf* rect)
{
    const RectOffset* offset = Self<RectOffset>(self);
    // The caller's rectangle is only read; the adjusted one is returned by value. A default Rectf
    // fills the return slot when the exception is pending.
    return offset != nullptr ? offset->Add(*rect) : Rectf();
}
Rectf RectOffset_INTERNAL_CALL_Remove(MonoObject* self, const Rectf* rect)
{
    const RectOffset* offset = Self<RectOffset>(self);
    return offset != nullptr ? offset->Remove(*rect) : Rectf();
}

// HalvoEngine.GUIStyle

void GUIStyle_Init(MonoObject* self)
{
    SetNativePointerField(self, new GUIStyle());
}
void GUIStyle_Cleanup(MonoObject* self)
{
    ReleaseOwned<GUIStyle>(self);
}
MonoString* GUIStyle_get_name(MonoObject* self)
{
    const GUIStyle* style = Self<GUIStyle>(self);
    // Each read makes a new managed string from the native name, so scripts hold a copy that later
    // renames do not alter.
    return style != nullptr ? ScriptingStringNewFromStdString(style->m_Name) : nullptr;
}
void GUIStyle_set_name(MonoObject* self, MonoString* value)
{
    if (GUIStyle* style = Self<GUIStyle>(self))
        style->m_Name = ScriptingStringToUTF8(value);
}
// Scripts write through these addresses: an index outside the style's records raises instead.
void* GUIStyle_GetStyleStatePtr(MonoObject* self, int index)
{
    // A missing record and a bad index raise different exceptions, so the two null cases are
    // tested separately: Self has already raised for the first.
    GUIStyle* style = Self<GUIStyle>(self);
    if (style == nullptr)
        return nullptr;
    // GetStyleState decides which indices are valid. The range in the message below is only text
    // and has to be changed along with it: an index of 8, for instance, is reported as outside 0
    // to 7.
    GUIStyleState* state = style->GetStyleState(index);
    if (state == nullptr)
        ThrowScriptSystemError("IndexOutOfRangeException", "Style state index %d is outside 0 to 7.", index);
    // Either the state's address or null with the exception pending. No copy is made here, which
    // is what lets script writes reach the style.
    return state;
}
void* GUIStyle_GetRectOffsetPtr(MonoObject* self, int index)
{
    GUIStyle* style = Self<GUIStyle>(self);
    if (style == nullptr)
        return nullptr;
    // Works as GUIStyle_GetStyleStatePtr does, with GetRectOffset as the judge of the index and 0
    // to 3 as the range named in the message.
    RectOffset* offset = style->GetRectOffset(index);
    if (offset == nullptr)
        ThrowScriptSystemError("IndexOutOfRangeException", "Rect offset index %d is outside 0 to 3.", index);
    return offset;
}
void GUIStyle_INTERNAL_get_contentOffset(MonoObject* self, Vector2f* value)
{
    if (const GUIStyle* style = Self<GUIStyle>(self))
        *value = style->m_ContentOffset;
}
void GUIStyle_INTERNAL_set_contentOffset(MonoObject* self, const Vector2f* value)
{
    if (GUIStyle* style = Self<GUIStyle>(self))
        style->m_ContentOffset = *value;
}
// The table below registers only this setter for the clip offset, so scripts can set it through
// these bindings but not read it back.
void GUIStyle_INTERNAL_set_Internal_clipOffset(MonoObject* self, const Vector2f* value)
{
    if (GUIStyle* style = Self<GUIStyle>(self))
        style->m_ClipOffset = *value;
}
// Read-only through this table, as is the fixed height: neither has a setter entry.
float GUIStyle_get_fixedWidth(MonoObject* self)
{
    const GUIStyle* style = Self<GUIStyle>(self);
    return style != nullptr ? style->m_FixedWidth : 0.0f;
}
float GUIStyle_get_fixedHeight(MonoObject* self)
{
    const GUIStyle* style = Self<GUIStyle>(self);
    return style != nullptr ? style->m_FixedHeight : 0.0f;
}
ScriptingBool GUIStyle_get_stretchWidth(MonoObject* self)
{
    const GUIStyle* style = Self<GUIStyle>(self);
    // Converted to the script's boolean type explicitly; the plain 0 on the other branch is that
    // type's false.
    return style != nullptr ? BoolToScriptingBool(style->m_StretchWidth) : 0;
}
void GUIStyle_set_stretchWidth(MonoObject* self, ScriptingBool value)
{
    // Any non-zero value counts as true: a 2 from the script is stored as true, not as 2.
    if (GUIStyle* style = Self<GUIStyle>(self))
        style->m_StretchWidth = value != 0;
}
ScriptingBool GUIStyle_get_stretchHeight(MonoObject* self)
{
    const GUIStyle* style = Self<GUIStyle>(self);
    return style != nullptr ? BoolToScriptingBool(style->m_StretchHeight) : 0;
}
void GUIStyle_set_stretchHeight(MonoObject* self, ScriptingBool value)
{
    if (GUIStyle* style = Self<GUIStyle>(self))
        style->m_StretchHeight = value != 0;
}

// The managed side passes its handle's pointer; one still null (a style whose record is gone) measures as
// nothing and draws nothing rather than being followed.
const GUIStyle* StyleArg(void* style)
{
    // No exception is raised for null, unlike Self. Each caller picks its own empty result, and
    // the style comes back const because measuring and drawing do not change it.
    return static_cast<const GUIStyle*>(style);
}

// The target is the native pointer itself and not the managed handle, so it goes through StyleArg;
// Self would read a pointer field out of the native record.
void GUIStyle_Internal_CalcSize(void* target, MonoObject* content, Vector2f* size)
{
    const GUIStyle* style = StyleArg(target);
    *size = style != nullptr ? style->CalcSize(ManagedGUIContentToTemp(content)) : Vector2f(0.0f, 0.0f);
}
float GUIStyle_Internal_CalcHeight(void* target, MonoObject* content, float width)
{
    const GUIStyle* style = StyleArg(target);
    // The content is converted only when there is a style, because the conditional evaluates one
    // branch. The shared temporary is used within this one call, before another conversion can
    // overwrite it.
    return style != nullptr ? style->CalcHeight(ManagedGUIContentToTemp(content), width) : 0.0f;
}
float GUIStyle_Internal_GetLineHeight(void* target)
{
    const GUIStyle* style = StyleArg(target);
    // Needs no content, so the shared temporary is left as it was.
    return style != nullptr ? style->GetLineHeight() : 0.0f;
}
int GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(void* target, const Rectf* position, MonoObject* content,
                                                         const Vector2f* cursorPixelPosition)
{
    const GUIStyle* style = StyleArg(target);
    // A null style answers index 0, the same number as a cursor before the first character, and
    // raises nothing.
    return style != nullptr
               ? style->GetCursorStringIndex(*position, ManagedGUIContentToTemp(content), *cursorPixelPosition)
               : 0;
}
void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* target, const Rectf* position, MonoObject* content,
                                                            int cursorStringIndex, Vector2f* result)
{
    // The reverse question to GetCursorStringIndex: an index goes in and a pixel position comes
    // out. The result is written on both paths, so the caller does not read an unset vector.
    const GUIStyle* style = StyleArg(target);
    *result = style != nullptr
                  ? style->GetCursorPixelPosition(*position, ManagedGUIContentToTemp(content), cursorStringIndex)
                  : Vector2f(0.0f, 0.0f);
}

// The managed records, field for field.
struct DrawArguments
{
    // A native style pointer, as in the calls that take a target directly. It comes first, so the
    // order of the members here must follow the managed struct exactly.
    void* target;
    Rectf position;
    // The flags are 32-bit integers, not bool: four of them take 16 bytes, whereas four one-byte
    // bools would take 4 and shift what a larger record holds after them.
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};

// Not an extension of DrawArguments: the text positions and colours sit between the rectangle and
// the flags, so the two records cannot be read through one another.
struct DrawWithTextSelectionArguments
{
    void* target;
    Rectf position;
    int32_t firstPos;
    int32_t lastPos;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    // Last in the record but passed ahead of the text positions in the draw call below, so the
    // order there must not be copied from here.
    int32_t drawSelectionAsComposition;
};

void GUIStyle_Internal_Draw(MonoObject* content, const DrawArguments* arguments)
{
    const GUIStyle* style = StyleArg(arguments->target);
    if (style == nullptr)
        return;
    // Each 32-bit flag is compared with zero to make a real bool; any non-zero value counts as
    // set.
    style->Draw(GetGUIState(), arguments->position, ManagedGUIContentToTemp(content), arguments->isHover != 0,
                arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0);
}
void GUIStyle_INTERNAL_CALL_Internal_Draw2(void* target, const Rectf* position, MonoObject* content, int controlID,
                                           ScriptingBool on)
{
    // This form passes a control ID in place of the hover, active and focus flags that
    // Internal_Draw sends, leaving those to DrawControl.
    if (const GUIStyle* style = StyleArg(target))
        style->DrawControl(GetGUIState(), *position, ManagedGUIContentToTemp(content), controlID, on != 0);
}
void GUIStyle_INTERNAL_CALL_Internal_DrawCursor(void* target, const Rectf* position, MonoObject* content, int index,
                                                const ColorRGBAf* cursorColor)
{
    if (const GUIStyle* style = StyleArg(target))
        style->DrawCursor(GetGUIState(), *position, ManagedGUIContentToTemp(content), index, *cursorColor);
}
void GUIStyle_Internal_DrawWithTextSelection(MonoObject* content, const DrawWithTextSelectionArguments* arguments)
{
    const GUIStyle* style = StyleArg(arguments->target);
    if (style == nullptr)
        return;
    // Arguments are passed by DrawWithTextSelection's order, which differs from the record's:
    // flags first, then the two positions, then the two colours.
    style->DrawWithTextSelection(GetGUIState(), arguments->position, ManagedGUIContentToTemp(content),
                                 arguments->isHover != 0, arguments->isActive != 0, arguments->on != 0,
                                 arguments->hasKeyboardFocus != 0, arguments->drawSelectionAsComposition != 0,
                                 arguments->firstPos, arguments->lastPos, arguments->cursorColor,
                                 arguments->selectionColor);
}
float GUIStyle_Internal_GetCursorFlashOffset()
{
    // Takes no style and hands back the time of the last input event as the GUI manager keeps it;
    // no subtraction is done here.
    return GUIManager::GetLastInputEventTime();
}
void GUIStyle_SetDefaultFont(ScriptingObjectWrapper* font)
{
    // The font is passed on by instance ID and not by address, with 0 standing for no font.
    GUIStyle::SetDefaultFont(font != nullptr ? GetInstanceIDFromScriptingWrapper(font) : 0);
}

// HalvoEngine.Event

void Event_Init(MonoObject* self)
{
    SetNativePointerField(self, new InputEvent());
}
void Event_InitCopy(MonoObject* self, MonoObject* other)
{
    // The source is checked before anything is allocated, so a copy from an empty handle raises
    // and leaves self's own field untouched.
    const InputEvent* source = Self<InputEvent>(other);
    if (source == nullptr)
        return;
    // Built with InputEvent's copy constructor as a record of its own, so a later change of type
    // or position on one handle does not show on the other.
    SetNativePointerField(self, new InputEvent(*source));
}
void Event_InitPtr(MonoObject* self, void* event)
{
    // Stores the given address without copying: the handle and whoever supplied the pointer then
    // share one record, and writes through either are seen by both.
    SetNativePointerField(self, event);
}
void Event_Cleanup(MonoObject* self)
{
    ReleaseOwned<InputEvent>(self);
}
void Event_Internal_SetNativeEvent(void* event)
{
    // The GUI state keeps this address, which is why DeleteRecord<InputEvent> checks it before
    // freeing. Null sends the state back to its own record.
    GetGUIState().SetCurrentEventRecord(static_cast<InputEvent*>(event));
}
void Event_Use(MonoObject* self)
{
    // Using an event only overwrites its type; position, key and the other fields stay readable.
    // The earlier type is not kept here.
    if (InputEvent* event = Self<InputEvent>(self))
        event->type = kGUIUsed;
}
int Event_get_rawType(MonoObject* self)
{
    const InputEvent* event = Self<InputEvent>(self);
    // The stored field as it is, without asking the GUI state, in contrast to get_type below.
    return event != nullptr ? event->type : 0;
}
void Event_set_type(MonoObject* self, int type)
{
    if (InputEvent* event = Self<InputEvent>(self))
        event->type = type;
}
int Event_get_type(MonoObject* self)
{
    const InputEvent* event = Self<InputEvent>(self);
    // The GUI state works out the answer from the event, so the result need not equal the stored
    // type that rawType returns.
    return event != nullptr ? GetGUIState().GetEventType(*event) : 0;
}
int Event_GetTypeForControl(MonoObject* self, int controlID)
{
    const InputEvent* event = Self<InputEvent>(self);
    // As get_type, but judged for one control, so the same event can give different answers for
    // different control IDs.
    return event != nullptr ? GetGUIState().GetEventTypeForControl(*event, controlID) : 0;
}
void Event_Internal_GetMousePosition(MonoObject* self, Vector2f* value)
{
    if (const InputEvent* event = Self<InputEvent>(self))
        *value = event->mousePosition;
}
void Event_INTERNAL_CALL_Internal_SetMousePosition(MonoObject* self, const Vector2f* value)
{
    if (InputEvent* event = Self<InputEvent>(self))
        event->mousePosition = *value;
}
void Event_Internal_GetMouseDelta(MonoObject* self, Vector2f* value)
{
    if (const InputEvent* event = Self<InputEvent>(self))
        *value = event->delta;
}
void Event_INTERNAL_CALL_Internal_SetMouseDelta(MonoObject* self, const Vector2f* value)
{
    if (InputEvent* event = Self<InputEvent>(self))
        event->delta = *value;
}

// Type is what the script sees and Stored is what the record's field takes; the casts sit at that
// border. With no record the getter returns Type(), which is 0 for the integers and 0.0 for
// pressure.
#define EVENT_FIELD(name, field, Type, Stored)                                                                     \
    Type Event_get_##name(MonoObject* self)                                                                       \
    {                                                                                                              \
        const InputEvent* event = Self<InputEvent>(self);                                                          \
        return event != nullptr ? static_cast<Type>(event->field) : Type();                                        \
    }                                                                                                              \
    void Event_set_##name(MonoObject* self, Type value)                                                           \
    {                                                                                                              \
        if (InputEvent* event = Self<InputEvent>(self))                                                            \
            event->field = static_cast<Stored>(value);                                                             \
    }
EVENT_FIELD(button, button, int32_t, int32_t)
EVENT_FIELD(modifiers, modifiers, int32_t, int32_t)
EVENT_FIELD(clickCount, clickCount, int32_t, int32_t)
EVENT_FIELD(pressure, pressure, float, float)
EVENT_FIELD(character, character, uint16_t, uint16_t)
// The key code is a 16-bit enumeration on both sides.
EVENT_FIELD(keyCode, keyCode, uint16_t, uint16_t)
#undef EVENT_FIELD

MonoString* Event_get_commandName(MonoObject* self)
{
    const InputEvent* event = Self<InputEvent>(self);
    if (event == nullptr)
        return nullptr;
    // An unset command reads as an empty string, so a null result is left to mean that the record
    // was missing.
    return ScriptingStringNew(event->commandName != nullptr ? event->commandName : "");
}
void Event_set_commandName(MonoObject* self, MonoString* value)
{
    InputEvent* event = Self<InputEvent>(self);
    if (event == nullptr)
        return;
    if (value == nullptr)
    {
        // Null is passed on as null and not as an empty text, so the command becomes unset. Both
        // forms then read back as an empty string.
        event->SetCommandName(nullptr);
        return;
    }
    // The temporary string lives until the end of this statement, so the pointer is good only
    // during the call.
    event->SetCommandName(ScriptingStringToUTF8(value).c_str());
}

// Builds the script name and the function from the same two words: STYLE_CALL(GUIStyle, Init)
// gives "HalvoEngine.GUIStyle::Init" and the address of GUIStyle_Init. The cast drops the
// signature, so the compiler cannot check it against the managed declaration.
#define STYLE_CALL(klass, member) {"HalvoEngine." #klass "::" #member, reinterpret_cast<const void*>(&klass##_##member)}

// Binds script names to the functions above, including those the two field macros generate. A
// binding left out here still compiles but is not offered to the runtime.
const InternalCallEntry kGUIStyleInternalCalls[] = {
    STYLE_CALL(GUIStyleState, Init),
    STYLE_CALL(GUIStyleState, Cleanup),
    STYLE_CALL(GUIStyleState, INTERNAL_set_textColor),
    STYLE_CALL(GUIStyleState, INTERNAL_get_textColor),
    STYLE_CALL(RectOffset, Init),
    STYLE_CALL(RectOffset, Cleanup),
    STYLE_CALL(RectOffset, get_left),
    STYLE_CALL(RectOffset, set_left),
    STYLE_CALL(RectOffset, get_right),
    STYLE_CALL(RectOffset, set_right),
    STYLE_CALL(RectOffset, get_top),
    STYLE_CALL(RectOffset, set_top),
    STYLE_CALL(RectOffset, get_bottom),
    STYLE_CALL(RectOffset, set_bottom),
    STYLE_CALL(RectOffset, get_horizontal),
    STYLE_CALL(RectOffset, get_vertical),
    STYLE_CALL(RectOffset, INTERNAL_CALL_Add),
    STYLE_CALL(RectOffset, INTERNAL_CALL_Remove),
    STYLE_CALL(GUIStyle, Init),
    STYLE_CALL(GUIStyle, Cleanup),
    STYLE_CALL(GUIStyle, get_name),
    STYLE_CALL(GUIStyle, set_name),
    STYLE_CALL(GUIStyle, GetStyleStatePtr),
    STYLE_CALL(GUIStyle, GetRectOffsetPtr),
    STYLE_CALL(GUIStyle, INTERNAL_get_contentOffset),
    STYLE_CALL(GUIStyle, INTERNAL_set_contentOffset),
    STYLE_CALL(GUIStyle, INTERNAL_set_Internal_clipOffset),
    STYLE_CALL(GUIStyle, get_fixedWidth),
    STYLE_CALL(GUIStyle, get_fixedHeight),
    STYLE_CALL(GUIStyle, get_stretchWidth),
    STYLE_CALL(GUIStyle, set_stretchWidth),
    STYLE_CALL(GUIStyle, get_stretchHeight),
    STYLE_CALL(GUIStyle, set_stretchHeight),
    STYLE_CALL(GUIStyle, Internal_CalcSize),
    STYLE_CALL(GUIStyle, Internal_CalcHeight),
    STYLE_CALL(GUIStyle, Internal_GetLineHeight),
    STYLE_CALL(GUIStyle, INTERNAL_CALL_Internal_GetCursorStringIndex),
    STYLE_CALL(GUIStyle, INTERNAL_CALL_Internal_GetCursorPixelPosition),
    STYLE_CALL(GUIStyle, Internal_Draw),
    STYLE_CALL(GUIStyle, INTERNAL_CALL_Internal_Draw2),
    STYLE_CALL(GUIStyle, INTERNAL_CALL_Internal_DrawCursor),
    STYLE_CALL(GUIStyle, Internal_DrawWithTextSelection),
    STYLE_CALL(GUIStyle, Internal_GetCursorFlashOffset),
    STYLE_CALL(GUIStyle, SetDefaultFont),
    STYLE_CALL(Event, Init),
    STYLE_CALL(Event, InitCopy),
    STYLE_CALL(Event, InitPtr),
    STYLE_CALL(Event, Cleanup),
    STYLE_CALL(Event, Internal_SetNativeEvent),
    STYLE_CALL(Event, Use),
    STYLE_CALL(Event, get_rawType),
    STYLE_CALL(Event, set_type),
    STYLE_CALL(Event, get_type),
    STYLE_CALL(Event, GetTypeForControl),
    STYLE_CALL(Event, Internal_GetMousePosition),
    STYLE_CALL(Event, INTERNAL_CALL_Internal_SetMousePosition),
    STYLE_CALL(Event, Internal_GetMouseDelta),
    STYLE_CALL(Event, INTERNAL_CALL_Internal_SetMouseDelta),
    STYLE_CALL(Event, get_button),
    STYLE_CALL(Event, set_button),
    STYLE_CALL(Event, get_modifiers),
    STYLE_CALL(Event, set_modifiers),
    STYLE_CALL(Event, get_pressure),
    STYLE_CALL(Event, set_pressure),
    STYLE_CALL(Event, get_clickCount),
    STYLE_CALL(Event, set_clickCount),
    STYLE_CALL(Event, get_character),
    STYLE_CALL(Event, set_character),
    STYLE_CALL(Event, get_keyCode),
    STYLE_CALL(Event, set_keyCode),
    STYLE_CALL(Event, get_commandName),
    STYLE_CALL(Event, set_commandName),
};
#undef STYLE_CALL
} // namespace

InternalCallGroup GetGUIStyleInternalCalls()
{
    // The count comes from the array itself, so adding an entry needs no other change. The group
    // points at the static table and copies none of it.
    return {kGUIStyleInternalCalls, sizeof(kGUIStyleInternalCalls) / sizeof(kGUIStyleInternalCalls[0])};
}
