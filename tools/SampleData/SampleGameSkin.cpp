/*
 * Makes the built-in GUI skin as a stored script behaviour, without waking a script. A MonoScript
 * and a MonoBehaviour go into the built-in resources, while the values live in a managed skin
 * instance whose fields are filled from the style table. The writer gets a callback that turns
 * this instance into the behaviour's data, so the instance is kept alive by a GC handle.
 * ReleaseSampleGameSkin frees the handles and belongs after the folder is written.
 */
#include "tools/SampleData/SampleGameSkin.h"
#include "tools/SampleData/SampleSkinTextures.h"

#include <cstring>
#include <map>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"
#include "tools/SampleData/SampleDataWriter.h"
#include "tools/SerializedFileWriter/ScriptBehaviourWriter.h"

namespace
{
// Given to the log as the source file, next to the line the caller passes.
const char* const kSampleGameSkinFile = "tools/SampleData/SampleGameSkin";
// Objects carry this name without the extension: "GameSkin/GameSkin".
const char* const kSkinName = "GameSkin/GameSkin.guiskin";
// Local ids of the skin and its script in the built-in resources file. They have to differ from
// each other and from those of the file's other objects.
const int kSkinLocalID = 11000;
const int kSkinScriptLocalID = 12001;

// Callers pass their own __LINE__, so that the log points at the check that failed and not at this
// helper.
void LogFailure(const std::string& message, int line)
{
    LogMessageString(message, 0, kSampleGameSkinFile, line, kLogModeError);
}

// Cuts at the last dot. A name without a dot comes back whole, because rfind then gives npos and
// substr takes everything.
std::string WithoutExtension(const std::string& name)
{
    return name.substr(0, name.rfind('.'));
}

// The object enters made before it is reset and named, so the caller's list already covers it
// whatever follows. A failed creation adds nothing and returns null. The cast is unchecked:
// classID has to be the class of T.
template <class T> T* MakeObject(int classID, const std::string& name, std::vector<Object*>& made)
{
    T* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
    if (object == nullptr)
        return nullptr;
    made.push_back(object);
    object->Reset();
    object->ApplyReset();
    object->SetName(name.c_str());
    return object;
}

// The style table fills this by position, so the member order matters: the window's padding {8, 8,
// 20, 8} means 20 at the top and 8 on the other sides.
struct Offsets
{
    int left, right, top, bottom;
};

// Copies member by member, so the table does not depend on the order of RectOffset's own members.
RectOffset ToOffset(const Offsets& o)
{
    RectOffset offset;
    offset.m_Left = o.left;
    offset.m_Right = o.right;
    offset.m_Top = o.top;
    offset.m_Bottom = o.bottom;
    return offset;
}

// One style of the skin: its slot field, the textures of its states (null: none) and its metrics.
struct SkinStyle
{
    // Has to be the exact field name in the managed skin class, and has to start with "m_" and a
    // capital letter, since FillStyle derives the style's name from it.
    const char* field;
    // Indexed by state like textGrey, in the order given above the table. The names are the
    // texture names without folder and extension.
    const char* backgrounds[GUIStyle::kStateCount];
    // One value for red, green and blue; FillStyle adds an alpha of 1.
    float textGrey[GUIStyle::kStateCount];
    Offsets border, margin, padding, overflow;
    int alignment;
    bool wordWrap;
    int clipping;
    float fixedWidth, fixedHeight;
    bool stretchWidth;
};

// States: normal, hover, active, focused, on normal, on hover, on active, on focused.
const SkinStyle kSkinStyles[] = {
    {"m_Box", {"box", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f}, {6, 6, 6, 6}, {4, 4, 4, 4}, {4, 4, 4, 4}, {0, 0, 0, 0},
     1, false, 0, 0, 0, true},
    {"m_Button", {"button", "button hover", "button active", nullptr, "button on", "button on hover", "button active",
                  nullptr},
     {0.9f, 1.0f, 0.9f, 0.9f, 0.9f, 1.0f, 0.9f, 0.9f}, {6, 6, 6, 6}, {4, 4, 4, 4}, {6, 6, 3, 3}, {0, 0, 0, 0}, 4,
     false, 0, 0, 0, true},
    {"m_Toggle", {"toggle", "toggle hover", "toggle active", nullptr, "toggle on", "toggle on hover", "toggle on active",
                  nullptr},
     {0.9f, 1.0f, 0.9f, 0.9f, 0.9f, 1.0f, 0.9f, 0.9f}, {8, 0, 8, 0}, {4, 4, 4, 4}, {18, 0, 3, 0}, {0, 0, 0, 0}, 0,
     false, 0, 0, 0, true},
    {"m_Label", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {0, 0, 0, 0}, {4, 4, 4, 4}, {3, 3, 3, 3}, {0, 0, 0, 0}, 0,
     true, 0, 0, 0, true},
    {"m_TextField", {"textfield", "textfield hover", nullptr, "textfield on", "textfield on", nullptr, nullptr, nullptr},
     {0.8f, 0.9f, 0.8f, 1.0f, 0.8f, 0.9f, 0.8f, 1.0f}, {3, 3, 3, 3}, {4, 4, 4, 4}, {3, 3, 3, 3}, {0, 0, 0, 0}, 0,
     false, 1, 0, 0, true},
    {"m_TextArea", {"textfield", "textfield hover", nullptr, "textfield on", "textfield on", nullptr, nullptr, nullptr},
     {0.8f, 0.9f, 0.8f, 1.0f, 0.8f, 0.9f, 0.8f, 1.0f}, {3, 3, 3, 3}, {4, 4, 4, 4}, {3, 3, 3, 3}, {0, 0, 0, 0}, 0,
     true, 1, 0, 0, true},
    {"m_Window", {"window", nullptr, nullptr, nullptr, "window on", nullptr, nullptr, nullptr},
     {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, {8, 8, 8, 8}, {0, 0, 0, 0}, {8, 8, 20, 8}, {0, 0, 0, 0}, 1,
     false, 0, 0, 0, true},
    {"m_HorizontalSlider", {"horizontalslider", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {3, 3, 0, 0}, {4, 4, 4, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0,
     false, 0, 0, 12, true},
    {"m_HorizontalSliderThumb", {"slider thumb", "slidert humb hover", "slider thumb active", nullptr, nullptr,
                                  nullptr, nullptr, nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {4, 4, 4, 4}, {0, 0, 0, 0}, {5, 5, 0, 0}, {0, 0, 0, 0}, 0,
     false, 0, 10, 12, false},
    {"m_VerticalSlider", {"verticalslider", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {0, 0, 3, 3}, {4, 4, 4, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0,
     false, 0, 12, 0, false},
    {"m_VerticalSliderThumb", {"slider thumb", "slidert humb hover", "slider thumb active", nullptr, nullptr,
                                nullptr, nullptr, nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {4, 4, 4, 4}, {0, 0, 0, 0}, {0, 0, 5, 5}, {0, 0, 0, 0}, 0,
     false, 0, 12, 10, false},
    {"m_HorizontalScrollbar", {"horizontal scrollbar", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {6, 6, 0, 0}, {4, 4, 1, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0,
     false, 0, 0, 15, true},
    {"m_HorizontalScrollbarThumb", {"horizontal scrollbar thumb", nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {6, 6, 0, 0}, {0, 0, 0, 0}, {6, 6, 0, 0}, {0, 0, 0, 0}, 0,
     false, 0, 0, 13, true},
    {"m_HorizontalScrollbarLeftButton", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0,
     false, 0, 0, 0, true},
    {"m_HorizontalScrollbarRightButton", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0,
     false, 0, 0, 0, true},
    {"m_VerticalScrollbar", {"vertical scrollbar", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {0, 0, 6, 6}, {1, 4, 4, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0,
     false, 0, 15, 0, false},
    {"m_VerticalScrollbarThumb", {"vertical scrollbar thumb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {0, 0, 6, 6}, {0, 0, 0, 0}, {0, 0, 6, 6}, {0, 0, 0, 0}, 0,
     false, 0, 15, 0, false},
    {"m_VerticalScrollbarUpButton", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0,
     false, 0, 0, 0, true},
    {"m_VerticalScrollbarDownButton", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0,
     false, 0, 0, 0, true},
    {"m_ScrollView", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0,
     false, 0, 0, 0, true},
};

// Overwrites a style record with one row of the table. The textures are keyed by short name and
// have to be complete before the first call, because the state stores the instance id found at
// that moment.
void FillStyle(GUIStyle& style, const SkinStyle& look, const std::map<std::string, Texture2D*>& textures)
{
    // The slot name, as a lookup of the skin names it.
    std::string name = look.field + 2;
    // Skipping two characters and lowering the first turns "m_HorizontalSlider" into
    // "horizontalSlider". The arithmetic only holds for a capital ASCII letter.
    name[0] = static_cast<char>(name[0] - 'A' + 'a');
    style.m_Name = name;
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        GUIStyleState& state = *style.GetStyleState(i);
        // A null name leaves the state's background as the record's constructor set it; it is not
        // cleared here.
        if (look.backgrounds[i] != nullptr)
        {
            const std::map<std::string, Texture2D*>::const_iterator found = textures.find(look.backgrounds[i]);
            state.m_Background = found != textures.end() ? found->second->GetInstanceID() : 0;
        }
        const float grey = look.textGrey[i];
        state.m_TextColor = ColorRGBAf(grey, grey, grey, 1.0f);
    }
    style.m_Border = ToOffset(look.border);
    style.m_Margin = ToOffset(look.margin);
    style.m_Padding = ToOffset(look.padding);
    style.m_Overflow = ToOffset(look.overflow);
    // The skin's font is the styles' default: the styles name none of their own.
    style.m_Font = 0;
    style.m_Alignment = look.alignment;
    style.m_WordWrap = look.wordWrap;
    style.m_TextClipping = look.clipping;
    style.m_FixedWidth = look.fixedWidth;
    style.m_FixedHeight = look.fixedHeight;
    style.m_StretchWidth = look.stretchWidth;
}

// A managed stand-in for an engine object: only its instance id is read when the field is written.
MonoObject* ReferenceTo(MonoClass* klass, const Object& object)
{
    MonoObject* wrapper = klass != nullptr ? CreateScriptingObject(klass) : nullptr;
    const int offset = GetScriptingWrapperInstanceIDOffset();
    // A managed object's fields come after its header, so an offset of zero or less cannot be a
    // real field, and copying there would overwrite the header.
    if (wrapper == nullptr || offset <= 0)
        return nullptr;
    const InstanceID id = object.GetInstanceID();
    // Copied as raw bytes at the offset the runtime reports, since the wrapper has no C++ type
    // here to assign through.
    std::memcpy(reinterpret_cast<char*>(wrapper) + offset, &id, sizeof(id));
    return wrapper;
}

// Stores a reference in a managed field, looked up by name. A missing field is logged and fails
// the call, so a table row that no longer fits the skin class stops the build of the skin instead
// of being skipped.
bool SetObjectField(MonoObject* instance, MonoClass* klass, const char* name, MonoObject* value)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    if (field == nullptr)
    {
        LogFailure(std::string("The skin class has no field ") + name, __LINE__);
        return false;
    }
    // For a field of reference type Mono takes the object pointer itself as the value, not the
    // address of a variable holding it.
    mono_field_set_value(instance, field, value);
    return true;
}

// One handle for each skin instance given to a writer. They are kept at file scope because the
// writer's callback uses them after AddSampleGameSkin has returned.
std::vector<uint32_t> gSkinHandles;
} // namespace

// Needs made to hold the MonoManager, the skin's textures and, if the skin is to have a font, the
// Arial font already. On false, objects made so far stay in made for the caller to destroy, and
// some may already have been added to the writer.
bool AddSampleGameSkin(DataFolderWriter& writer, std::vector<Object*>& made)
{
    MonoManager* manager = nullptr;
    // Keeps the first MonoManager in the list; the engine classes are looked up through it.
    for (Object* object : made)
        manager = manager != nullptr ? manager : DynamicObjectCast<MonoManager>(object);
    MonoClass* skinClass = manager != nullptr ? manager->FindEngineClass("GUISkin", true) : nullptr;
    MonoClass* styleClass = manager != nullptr ? manager->FindEngineClass("GUIStyle", true) : nullptr;
    MonoClass* fontClass = manager != nullptr ? manager->FindEngineClass("Font", true) : nullptr;
    if (skinClass == nullptr || styleClass == nullptr || fontClass == nullptr)
    {
        LogFailure("The built-in skin needs the engine assembly's GUISkin, GUIStyle and Font classes", __LINE__);
        return false;
    }
    // The font is optional: without one called "Arial" the skin's m_Font keeps what its
    // constructor gave it. If several match, the last one wins.
    Font* font = nullptr;
    for (Object* object : made)
        if (Font* candidate = DynamicObjectCast<Font>(object))
            font = std::string(candidate->GetName()) == "Arial" ? candidate : font;

    // The textures are built-in resources already (AddSampleSkinTextures); styles name them without
    // folder and extension.
    std::map<std::string, Texture2D*> textures;
    int textureCount = 0;
    const SampleSkinTexture* looks = GetSampleSkinTextures(&textureCount);
    for (Object* object : made)
    {
        Texture2D* texture = DynamicObjectCast<Texture2D>(object);
        const std::string name = texture != nullptr ? texture->GetName() : "";
        // Matches full names without extension, then keys by what follows the first slash: a look
        // named "Folder/box.png" matches the texture "Folder/box" and is stored as "box". A name
        // without a slash is kept whole, since npos + 1 wraps to 0.
        for (int i = 0; i < textureCount && texture != nullptr; ++i)
            if (WithoutExtension(looks[i].name) == name)
                textures[name.substr(name.find('/') + 1)] = texture;
    }
    // The map holds one entry for each short name, so this fails when a texture is missing and
    // also when two looks share a short name.
    if (static_cast<int>(textures.size()) != textureCount)
    {
        LogFailure("The built-in skin's textures are missing from the built-in resources", __LINE__);
        return false;
    }

    // Making objects appends to made, which would invalidate the iterators of the loops above, so
    // it starts only after they are done.
    MonoScript* script = MakeObject<MonoScript>(CLASS_MonoScript, "GUISkin", made);
    if (script == nullptr || !writer.AddBuiltinResource(*script, kSkinScriptLocalID))
        return false;
    // The player finds the managed class by this identity: class name, namespace and assembly
    // file.
    script->SetClassIdentity("GUISkin", "HalvoEngine", kEngineAssembly);
    MonoBehaviour* skin = MakeObject<MonoBehaviour>(CLASS_MonoBehaviour, WithoutExtension(kSkinName), made);
    if (skin == nullptr || !writer.AddBuiltinResource(*skin, kSkinLocalID))
        return false;
    // The script is never woken here: the behaviour stays unbound and binds when the player loads it.
    skin->SetScript(PPtr<MonoScriptReference>(script->GetInstanceID()));
    skin->SetName(WithoutExtension(kSkinName).c_str());

    // The instance whose fields are stored; it stands for the behaviour, so its constructor makes no
    // engine object of its own.
    MonoObject* instance = ReferenceTo(skinClass, *skin);
    if (instance == nullptr)
        return false;
    RunDefaultConstructorLogException(instance);
    if (font != nullptr && !SetObjectField(instance, skinClass, "m_Font", ReferenceTo(fontClass, *font)))
        return false;
    // Each row gives one new managed style, whose native record is filled before the style is
    // stored in the skin's field of that row.
    for (const SkinStyle& look : kSkinStyles)
    {
        MonoObject* style = CreateScriptingObject(styleClass);
        if (style == nullptr)
            return false;
        RunDefaultConstructorLogException(style);
        // Read after the constructor has run, through the style's native pointer field. Filling
        // the record changes the managed style, as both stand for the same style.
        GUIStyle* record = static_cast<GUIStyle*>(GetNativePointerField(style));
        if (record == nullptr)
        {
            LogFailure("A skin style has no native record", __LINE__);
            return false;
        }
        FillStyle(*record, look, textures);
        if (!SetObjectField(instance, skinClass, look.field, style))
            return false;
    }
    // Keeps the instance from being collected once this function's locals are gone; the styles and
    // the font reference stay reachable through it. The handle is not pinned, so the callback asks
    // for the target when it runs and does not hold a raw pointer.
    const uint32_t handle = mono_gchandle_new(instance, false);
    // Recorded before the writer is asked, so the handle is released even if SetObjectWriter
    // fails.
    gSkinHandles.push_back(handle);
    // Captures by value, since it may run after this function has returned. The cast fits because
    // the callback is registered for the skin behaviour alone.
    return writer.SetObjectWriter(*skin, [skinClass, handle](Object& object, std::vector<uint8_t>& data) {
        return WriteScriptBehaviourData(static_cast<MonoBehaviour&>(object), mono_gchandle_get_target(handle),
                                        skinClass, data);
    });
}

// Call it once the writer has finished: the callback can no longer reach its instance through a
// freed handle. Clearing the list makes a second call harmless and lets another folder be written
// in the same process.
void ReleaseSampleGameSkin()
{
    for (uint32_t handle : gSkinHandles)
        mono_gchandle_free(handle);
    gSkinHandles.clear();
}
