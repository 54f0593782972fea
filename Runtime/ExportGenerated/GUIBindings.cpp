// HalvoEngine.GUI, GUILayoutUtility, GUIUtility, GUIClip and GUISettings: the GUI state seen from OnGUI code.

#include <cstdint>
#include <cstring>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/BundlePath.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/ExportGenerated/GUIContentConversion.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "core-math/Color.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"

namespace
{
// The three content fields of the last class converted, as byte offsets into its objects; a subclass finds
// them on its GUIContent base. The class is known by its objects' vtable, so a warm conversion makes no
// runtime call: each runtime accessor pays a thread-state transition, which costs more than the control.
// Vtables live as long as their domain; the generation changes with every load, so a vtable of a reloaded
// domain at the same address is never taken for the old class.
struct ContentFields
{
    // Null until the first successful search. A live object has a vtable, so the first lookup on a
    // thread always takes the slow path.
    MonoVTable* vtable = nullptr;
    uint32_t generation = 0;
    uint32_t offsets[3] = {0, 0, 0};
};
// One cache per thread, so the fields are read and replaced without a lock. It remembers a single
// class: content objects of two classes used in turn would search again each time.
thread_local ContentFields tContentFields;

bool FindContentFields(MonoObject* content)
{
    const uint32_t generation = GetScriptingClassTablesGeneration();
    // Both parts must match. The address alone could belong to a reloaded domain's new vtable, and
    // the generation alone says nothing about the class.
    if (tContentFields.vtable == content->vtable && tContentFields.generation == generation)
        return true;
    MonoClass* klass = mono_object_get_class(content);
    MonoClass* owner = klass;
    // Climbs from the object's class towards the root until the name matches, since a subclass's
    // own fields are not the ones wanted. Only the simple name is compared, not the namespace.
    while (owner != nullptr && std::strcmp(mono_class_get_name(owner), "GUIContent") != 0)
        owner = mono_class_get_parent(owner);
    // With no class of that name in the chain, the object's own class is searched instead.
    if (owner == nullptr)
        owner = klass;
    ContentFields found;
    void* iterator = nullptr;
    int count = 0;
    // Takes the first three instance fields in the order the runtime lists them and does not look
    // at their names. ManagedGUIContentToTemp reads them as text, image and tooltip, so the
    // managed class must declare them in that order.
    while (count < 3)
    {
        MonoClassField* field = mono_class_get_fields(owner, &iterator);
        if (field == nullptr)
            break;
        if ((mono_field_get_flags(field) & 0x0010) != 0) // static
            continue;
        // Mono counts a field's offset from the start of the object, header included, so it can
        // later be added straight to the object pointer.
        found.offsets[count++] = mono_field_get_offset(field);
    }
    // Results were gathered in a local, so a failed search leaves the cached class intact. The
    // failure itself is not remembered, and the next such object is searched again.
    if (count < 3)
        return false;
    found.vtable = content->vtable;
    found.generation = generation;
    tContentFields = found;
    return true;
}

// Copies the pointer stored at the offset with memcpy, which avoids aliasing trouble with the char
// arithmetic. T is not checked against the field's real type.
template <typename T>
T* ReadReferenceField(MonoObject* object, uint32_t offset)
{
    T* value = nullptr;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + offset, sizeof(value));
    return value;
}

// Copies by length rather than up to a terminator, so a zero unit inside the string is kept. A
// null string leaves out empty.
void CopyManagedString(MonoString* string, std::u16string& out)
{
    out.clear();
    if (string == nullptr)
        return;
    const mono_unichar2* units = mono_string_chars(string);
    out.assign(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(mono_string_length(string)));
}

// No length is passed, so the text is read up to the terminator that c_str guarantees.
MonoString* NewManagedString(const std::u16string& text)
{
    return ScriptingStringNewFromUTF16(reinterpret_cast<const uint16_t*>(text.c_str()));
}

std::u16string ManagedStringToUTF16(MonoString* string)
{
    std::u16string text;
    CopyManagedString(string, text);
    return text;
}
} // namespace

// Fills the one content object that GetTempGUIContent hands out and returns a reference to it, so
// the next conversion overwrites the result. Use it within the same control call, and do not hold
// two at once.
GUIContent& ManagedGUIContentToTemp(MonoObject* content)
{
    GUIContent& temp = GetTempGUIContent();
    // Clearing comes before the early return, so null or unreadable content yields an empty label
    // instead of what the previous control left behind.
    temp.m_Text.Clear();
    temp.m_Tooltip.Clear();
    temp.m_Image = 0;
    if (content == nullptr || !FindContentFields(content))
        return temp;
    // The object is held by the calling managed frame for the whole internal call, so plain reads are safe.
    MonoString* text = ReadReferenceField<MonoString>(content, tContentFields.offsets[0]);
    // The cache was filled or confirmed for this object's class by the check above. That is why
    // the offsets can be used without another test.
    MonoObject* image = ReadReferenceField<MonoObject>(content, tContentFields.offsets[1]);
    MonoString* tooltip = ReadReferenceField<MonoString>(content, tContentFields.offsets[2]);
    temp.m_Text.BorrowScriptingString(text);
    temp.m_Tooltip.BorrowScriptingString(tooltip);
    // The image is kept by instance id, not by pointer; 0, set above, stands for none.
    if (image != nullptr)
        temp.m_Image = GetInstanceIDFromScriptingWrapper(reinterpret_cast<ScriptingObjectWrapper*>(image));
    return temp;
}

namespace
{
// The style arrives as a native address held by the managed side, not as a managed object. The
// cast checks nothing, and null stays null.
const GUIStyle* StyleArg(void* style)
{
    return static_cast<const GUIStyle*>(style);
}

// HalvoEngine.GUI

void GUI_INTERNAL_get_color(ColorRGBAf* value)
{
    *value = GetGUIState().m_Color;
}
// Colours cross the boundary by pointer in both directions. This overwrites the value in the
// current GUI state, and it stays until something else sets it; nothing here restores the former
// one.
void GUI_INTERNAL_set_color(const ColorRGBAf* value)
{
    GetGUIState().m_Color = *value;
}
void GUI_INTERNAL_get_backgroundColor(ColorRGBAf* value)
{
    *value = GetGUIState().m_BackgroundColor;
}
void GUI_INTERNAL_set_backgroundColor(const ColorRGBAf* value)
{
    GetGUIState().m_BackgroundColor = *value;
}
void GUI_INTERNAL_get_contentColor(ColorRGBAf* value)
{
    *value = GetGUIState().m_ContentColor;
}
void GUI_INTERNAL_set_contentColor(const ColorRGBAf* value)
{
    GetGUIState().m_ContentColor = *value;
}
ScriptingBool GUI_get_enabled()
{
    return BoolToScriptingBool(GetGUIState().m_Enabled != 0);
}
void GUI_set_enabled(ScriptingBool value)
{
    // Normalises to 1 or 0, so any non-zero value from the script is stored as 1.
    GetGUIState().m_Enabled = value != 0 ? 1 : 0;
}
ScriptingBool GUI_get_changed()
{
    return BoolToScriptingBool(GetGUIState().m_Changed != 0);
}
void GUI_set_changed(ScriptingBool value)
{
    GetGUIState().m_Changed = value != 0 ? 1 : 0;
}
int GUI_get_depth()
{
    return GetGUIState().m_Depth;
}
void GUI_set_depth(int value)
{
    GetGUIState().m_Depth = value;
}

// Maps both an unset and an empty tooltip to a null managed string, so scripts cannot tell the two
// apart.
MonoString* TooltipString(const GUIText& text)
{
    if (!text.has_value() || text->empty())
        return nullptr;
    return NewManagedString(*text);
}

MonoString* GUI_Internal_GetTooltip()
{
    const GUIState& state = GetGUIState();
    // The test is whether a mouse tooltip is set, not whether it has text. If it is set but empty,
    // the result is null and the keyboard tooltip is not consulted.
    if (state.m_MouseTooltip.has_value())
        return TooltipString(state.m_MouseTooltip);
    return TooltipString(state.m_KeyboardTooltip);
}
MonoString* GUI_Internal_GetMouseTooltip()
{
    return TooltipString(GetGUIState().m_MouseTooltip);
}
void GUI_Internal_SetTooltip(MonoString* value)
{
    GUIState& state = GetGUIState();
    // Copied once into native memory, then given to both tooltips, so the mouse and keyboard
    // variants start out equal. A null value is passed on as empty text.
    const std::u16string text = ManagedStringToUTF16(value);
    state.SetMouseTooltip(text);
    state.SetKeyboardTooltip(text);
}
void GUI_SetNextControlName(MonoString* name)
{
    GetGUIState().SetNextControlName(ScriptingStringToUTF8(name));
}
MonoString* GUI_GetNameOfFocusedControl()
{
    return ScriptingStringNewFromStdString(GetGUIState().GetNameOfFocusedControl());
}
void GUI_FocusControl(MonoString* name)
{
    GetGUIState().FocusKeyboardControl(ScriptingStringToUTF8(name));
}
void GUI_INTERNAL_CALL_DoLabel(const Rectf* position, MonoObject* content, void* style)
{
    GUIControls::DoLabel(GetGUIState(), *position, ManagedGUIContentToTemp(content), StyleArg(style));
}
ScriptingBool GUI_INTERNAL_CALL_DoButton(const Rectf* position, MonoObject* content, void* style)
{
    return BoolToScriptingBool(
        GUIControls::DoButton(GetGUIState(), *position, ManagedGUIContentToTemp(content), StyleArg(style)));
}
// The caller supplies the control id here, whereas the button call above takes none. The returned
// value is the toggle's state after the call, so the script must store it to see a change.
ScriptingBool GUI_INTERNAL_CALL_DoToggle(const Rectf* position, int id, ScriptingBool value, MonoObject* content,
                                         void* style)
{
    return BoolToScriptingBool(GUIControls::DoToggle(GetGUIState(), *position, id, value != 0,
                                                     ManagedGUIContentToTemp(content), StyleArg(style)));
}
ScriptingObjectWrapper* GUI_get_blitMaterial()
{
    return WrapObjectForScripts(GetGUIBlitMaterial());
}
ScriptingObjectWrapper* GUI_get_blendMaterial()
{
    return WrapObjectForScripts(GetGUIBlendMaterial());
}
void GUI_InitializeGUIClipTexture()
{
    InitializeGUIClipTexture();
}
void GUI_Internal_BeginWindows()
{
    GUIWindows::BeginWindows(GetGUIState(), false);
}
void GUI_Internal_EndWindows()
{
    GUIWindows::EndWindows(GetGUIState());
}
// The title goes through the shared temporary content, while function, style and skin stay managed
// objects. The style is therefore not the native address that StyleArg expects. The resulting
// rectangle is returned by value.
Rectf GUI_INTERNAL_CALL_DoWindow(int id, const Rectf* clientRect, MonoObject* function, MonoObject* title,
                                 MonoObject* style, MonoObject* skin, ScriptingBool forceRect)
{
    return GUIWindows::DoWindow(GetGUIState(), id, *clientRect, function, ManagedGUIContentToTemp(title), style,
                                skin, forceRect != 0);
}
void GUI_INTERNAL_CALL_DragWindow(const Rectf* position)
{
    GUIWindows::DragWindow(GetGUIState(), *position);
}
void GUI_FocusWindow(int id)
{
    GUIWindows::FocusWindow(GetGUIState(), id);
}
void GUI_UnfocusWindow()
{
    GUIWindows::UnfocusWindow(GetGUIState());
}
void GUI_BringWindowToFront(int id)
{
    GUIWindows::BringWindowToFront(GetGUIState(), id);
}
void GUI_BringWindowToBack(int id)
{
    GUIWindows::BringWindowToBack(GetGUIState(), id);
}
// A fixed answer that depends on no state.
ScriptingBool GUI_get_usePageScrollbars()
{
    return 1;
}
// Does nothing, but stays registered so that the managed method still has a function to bind to.
void GUI_InternalRepaintEditorWindow() {}

// HalvoEngine.GUILayoutUtility

Rectf GUILayoutUtility_Internal_GetWindowRect(int id)
{
    return GUIWindows::GetWindowRect(GetGUIState(), id);
}
void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int id, const Rectf* rect)
{
    GUIWindows::MoveWindow(GetGUIState(), id, *rect);
}

// HalvoEngine.GUIUtility

int GUIUtility_GetControlID(int hint, int focusType)
{
    // The null rectangle marks a control without a position; the variant below passes the script's
    // rectangle to the same id allocator.
    return GetGUIState().GetControlID(hint, focusType, nullptr);
}
int GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focusType, const Rectf* rect)
{
    return GetGUIState().GetControlID(hint, focusType, rect);
}
int GUIUtility_GetPermanentControlID()
{
    // Taken from the run state rather than the GUI state, so this id comes from a different source
    // than the ids of GetControlID.
    return GetGUIRunState().TakeControlID();
}
int GUIUtility_Internal_GetHotControl()
{
    // The hot control lives in the run state, while the keyboard control below lives in the GUI
    // state. Code that resets one does not touch the other.
    return GetGUIRunState().m_HotControl;
}
void GUIUtility_Internal_SetHotControl(int id)
{
    GetGUIRunState().m_HotControl = id;
}
int GUIUtility_get_keyboardControl()
{
    return GetGUIState().m_KeyboardControl;
}
void GUIUtility_set_keyboardControl(int id)
{
    GetGUIState().m_KeyboardControl = id;
}
ScriptingBool GUIUtility_get_mouseUsed()
{
    return BoolToScriptingBool(GetGUIState().m_MouseUsed != 0);
}
void GUIUtility_set_mouseUsed(ScriptingBool value)
{
    GetGUIState().m_MouseUsed = value != 0 ? 1 : 0;
}
int GUIUtility_Internal_GetGUIDepth()
{
    return GetGUIState().m_OnGUIDepth;
}
void GUIUtility_SetDidGUIWindowsEatLastEvent(ScriptingBool value)
{
    GUIManager::SetDidGUIWindowsEatLastEvent(value != 0);
}
ScriptingBool GUIUtility_get_textFieldInput()
{
    const InputManager* input = GetInputManager<InputManager>();
    // Without an input manager the answer is false, and the setter below then drops its value.
    return BoolToScriptingBool(input != nullptr && input->GetTextFieldInput());
}
void GUIUtility_set_textFieldInput(ScriptingBool value)
{
    if (InputManager* input = GetInputManager<InputManager>())
        input->SetTextFieldInput(value != 0);
}
MonoString* GUIUtility_get_systemCopyBuffer()
{
    return ScriptingStringNewFromStdString(GetSystemCopyBuffer());
}
void GUIUtility_set_systemCopyBuffer(MonoString* value)
{
    SetSystemCopyBuffer(ScriptingStringToUTF8(value));
}

const int kSkinCount = 3;
const int kGUISkinClassID = 114;
// Holds instance ids instead of pointers, so a destroyed skin shows up as a failed lookup rather
// than a dangling pointer.
InstanceID gSkins[kSkinCount] = {0, 0, 0};

MonoObject* GUIUtility_Internal_LoadSkin(int skinNumber, MonoObject*)
{
    // Loads on first use, when the id is 0, and again when the id no longer finds an object. While
    // the skin lives, later calls skip the resource lookup. This runs whatever skinNumber is.
    if (gSkins[0] == 0 || Object::FindObjectByID(gSkins[0]) == nullptr)
    {
        Object* skin = ResourceManager::GetResource(GetResourceManager(), kGUISkinClassID, "GameSkin/GameSkin.guiskin");
        // A failed load stores 0, so the next call tries again.
        gSkins[0] = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    // Only three skins exist; any other number has none.
    if (skinNumber < 0 || skinNumber >= kSkinCount || gSkins[skinNumber] == 0)
        return nullptr;
    // The id is looked up once more and the object must be a MonoBehaviour, since the managed
    // instance handed to the script comes from it. Anything else gives null.
    MonoBehaviour* skin = dynamic_cast<MonoBehaviour*>(Object::FindObjectByID(gSkins[skinNumber]));
    return skin != nullptr ? skin->GetInstance() : nullptr;
}
void GUIUtility_UpdateUndoName() {}
void GUIUtility_Internal_ExitGUI() {}

// HalvoEngine.GUIClip

void GUIClip_INTERNAL_CALL_Push(const Rectf* screenRect, const Vector2f* scrollOffset, const Vector2f* renderOffset,
                                ScriptingBool resetOffset)
{
    GUIState& state = GetGUIState();
    // Push, Pop and SetMatrix hand the clip the state's current event along with the change,
    // whereas the reading calls below do not. Each Push needs its Pop, or later controls stay
    // under this clip.
    state.m_Clip.Push(state.GetEvent(), *screenRect, *scrollOffset, *renderOffset, resetOffset != 0);
}
void GUIClip_Pop()
{
    GUIState& state = GetGUIState();
    state.m_Clip.Pop(state.GetEvent());
}
// Returns the whole matrix by value, so changing the copy has no effect until it is passed to
// SetMatrix.
Matrix4x4f GUIClip_GetMatrix()
{
    return GetGUIState().m_Clip.GetMatrix();
}
void GUIClip_INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix)
{
    GUIState& state = GetGUIState();
    state.m_Clip.SetMatrix(state.GetEvent(), *matrix);
}
// Converts in place: the point is read and its clipped value is written back through the same
// pointer, so the script's original is lost. The two unclip calls below work the same way.
void GUIClip_INTERNAL_CALL_Clip_Vector2(Vector2f* point)
{
    *point = GetGUIState().m_Clip.Clip(*point);
}
void GUIClip_INTERNAL_CALL_Unclip_Vector2(Vector2f* point)
{
    *point = GetGUIState().m_Clip.Unclip(*point);
}
void GUIClip_INTERNAL_CALL_Unclip_Rect(Rectf* rect)
{
    *rect = GetGUIState().m_Clip.Unclip(*rect);
}

// HalvoEngine.GUISettings

float GUISettings_Internal_GetCursorFlashSpeed()
{
    return 2.0f;
}

// Builds name and function from the same two words: GUI_CALL(GUI, get_enabled) gives
// "HalvoEngine.GUI::get_enabled" and &GUI_get_enabled. A function must therefore be named class,
// underscore, member, and a misspelt row fails to compile.
#define GUI_CALL(klass, member) {"HalvoEngine." #klass "::" #member, reinterpret_cast<const void*>(&klass##_##member)}

// A function defined above is unreachable from scripts until it has a row here. Parameter types
// are not checked, as the cast discards them.
const InternalCallEntry kGUIInternalCalls[] = {
    GUI_CALL(GUI, INTERNAL_get_color),
    GUI_CALL(GUI, INTERNAL_set_color),
    GUI_CALL(GUI, INTERNAL_get_backgroundColor),
    GUI_CALL(GUI, INTERNAL_set_backgroundColor),
    GUI_CALL(GUI, INTERNAL_get_contentColor),
    GUI_CALL(GUI, INTERNAL_set_contentColor),
    GUI_CALL(GUI, get_enabled),
    GUI_CALL(GUI, set_enabled),
    GUI_CALL(GUI, get_changed),
    GUI_CALL(GUI, set_changed),
    GUI_CALL(GUI, get_depth),
    GUI_CALL(GUI, set_depth),
    GUI_CALL(GUI, Internal_GetTooltip),
    GUI_CALL(GUI, Internal_GetMouseTooltip),
    GUI_CALL(GUI, Internal_SetTooltip),
    GUI_CALL(GUI, SetNextControlName),
    GUI_CALL(GUI, GetNameOfFocusedControl),
    GUI_CALL(GUI, FocusControl),
    GUI_CALL(GUI, INTERNAL_CALL_DoLabel),
    GUI_CALL(GUI, INTERNAL_CALL_DoButton),
    GUI_CALL(GUI, INTERNAL_CALL_DoToggle),
    GUI_CALL(GUI, get_blitMaterial),
    GUI_CALL(GUI, get_blendMaterial),
    GUI_CALL(GUI, InitializeGUIClipTexture),
    GUI_CALL(GUI, Internal_BeginWindows),
    GUI_CALL(GUI, Internal_EndWindows),
    GUI_CALL(GUI, INTERNAL_CALL_DoWindow),
    GUI_CALL(GUI, INTERNAL_CALL_DragWindow),
    GUI_CALL(GUI, FocusWindow),
    GUI_CALL(GUI, UnfocusWindow),
    GUI_CALL(GUI, BringWindowToFront),
    GUI_CALL(GUI, BringWindowToBack),
    GUI_CALL(GUI, get_usePageScrollbars),
    GUI_CALL(GUI, InternalRepaintEditorWindow),
    GUI_CALL(GUILayoutUtility, Internal_GetWindowRect),
    GUI_CALL(GUILayoutUtility, INTERNAL_CALL_Internal_MoveWindow),
    GUI_CALL(GUIUtility, GetControlID),
    GUI_CALL(GUIUtility, INTERNAL_CALL_Internal_GetNextControlID2),
    GUI_CALL(GUIUtility, GetPermanentControlID),
    GUI_CALL(GUIUtility, Internal_GetHotControl),
    GUI_CALL(GUIUtility, Internal_SetHotControl),
    GUI_CALL(GUIUtility, get_keyboardControl),
    GUI_CALL(GUIUtility, set_keyboardControl),
    GUI_CALL(GUIUtility, get_mouseUsed),
    GUI_CALL(GUIUtility, set_mouseUsed),
    GUI_CALL(GUIUtility, Internal_GetGUIDepth),
    GUI_CALL(GUIUtility, SetDidGUIWindowsEatLastEvent),
    GUI_CALL(GUIUtility, get_textFieldInput),
    GUI_CALL(GUIUtility, set_textFieldInput),
    GUI_CALL(GUIUtility, get_systemCopyBuffer),
    GUI_CALL(GUIUtility, set_systemCopyBuffer),
    GUI_CALL(GUIUtility, Internal_LoadSkin),
    GUI_CALL(GUIUtility, UpdateUndoName),
    GUI_CALL(GUIUtility, Internal_ExitGUI),
    GUI_CALL(GUIClip, INTERNAL_CALL_Push),
    GUI_CALL(GUIClip, Pop),
    GUI_CALL(GUIClip, GetMatrix),
    GUI_CALL(GUIClip, INTERNAL_CALL_SetMatrix),
    GUI_CALL(GUIClip, INTERNAL_CALL_Clip_Vector2),
    GUI_CALL(GUIClip, INTERNAL_CALL_Unclip_Vector2),
    GUI_CALL(GUIClip, INTERNAL_CALL_Unclip_Rect),
    GUI_CALL(GUISettings, Internal_GetCursorFlashSpeed),
};
#undef GUI_CALL
} // namespace

InternalCallGroup GetGUIInternalCalls()
{
    // The row count is worked out at compile time from the table itself, which is static and
    // outlives the returned group.
    return {kGUIInternalCalls, sizeof(kGUIInternalCalls) / sizeof(kGUIInternalCalls[0])};
}
