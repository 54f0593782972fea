// The native side of HalvoContentAuthoring: the calls only the content tool registers.
#include "tools/ContentBuilder/ContentSession.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "External/glazework/Library/PropertyNames.h"
#include <cstring>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageIO.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/ContentBuilder/ContentAtlas.h"
#include "tools/ContentBuilder/ContentSounds.h"

namespace
{
// Null outside a content build. It is borrowed: nothing here deletes it.
ContentSession* gSession = nullptr;

// Creates and registers an engine object, resets and names it, then lists it in the session's made
// objects. It uses gSession unchecked, so callers must pass InSession first, and classID must be
// the class of T because the cast is static.
template <class T> T* MakeAsset(int classID, const std::string& name)
{
    T* asset = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
    if (asset == nullptr)
        return nullptr;
    asset->Reset();
    asset->ApplyReset();
    asset->SetName(name.c_str());
    gSession->made.push_back(asset);
    return asset;
}

// Guards every registered call. On failure it has already raised the script error, so the caller
// just returns.
bool InSession()
{
    if (gSession != nullptr)
        return true;
    ThrowScriptEngineError("the content authoring calls run only inside the content build");
    return false;
}

// An unknown name gives null rather than a script error, so the script has to check the result.
ScriptingObjectWrapper* Authoring_Builtin(MonoString* name)
{
    if (!InSession() || name == nullptr)
        return nullptr;
    std::map<std::string, Object*>::const_iterator found = gSession->builtins.find(ScriptingStringToUTF8(name));
    return found != gSession->builtins.end() ? WrapObjectForScripts(found->second) : nullptr;
}

void Authoring_AddResource(MonoString* path, ScriptingObjectWrapper* asset)
{
    if (!InSession())
        return;
    Object* object = WrapperToObject(asset);
    if (path == nullptr || object == nullptr)
    {
        ThrowScriptEngineError("a resource needs a path and an object");
        return;
    }
    std::string fileName;
    int32_t pathID = 0;
    // An object that already has a location in the writer stays there; only one without a location
    // goes into the resources file. The two outputs are needed just for the call and are not read.
    if (!gSession->writer.GetLocation(*object, &fileName, &pathID))
        gSession->writer.AddObject(kContentResourcesFile, *object);
    std::string error;
    if (!AddContentResource(*gSession, ScriptingStringToUTF8(path), *object, &error))
        ThrowScriptEngineError("%s", error.c_str());
}

// Accepts only a game object. Unlike Authoring_AddResource it does not hand the object to the
// writer; it records the root's instance ID in prefabRoots instead.
void Authoring_AddPrefab(MonoString* path, ScriptingObjectWrapper* root)
{
    if (!InSession())
        return;
    Object* object = WrapperToObject(root);
    if (path == nullptr || object == nullptr || object->GetClassID() != CLASS_GameObject)
    {
        ThrowScriptEngineError("a prefab needs a path and a game object");
        return;
    }
    std::string error;
    if (!AddContentResource(*gSession, ScriptingStringToUTF8(path), *object, &error))
    {
        ThrowScriptEngineError("%s", error.c_str());
        return;
    }
    // Recorded only after the path was accepted, so a refused prefab leaves no root behind.
    gSession->prefabRoots.push_back(object->GetInstanceID());
}

ScriptingObjectWrapper* Authoring_MakeTextAsset(MonoString* name, MonoArray* bytes)
{
    if (!InSession() || name == nullptr)
        return nullptr;
    TextAsset* asset = MakeAsset<TextAsset>(CLASS_TextAsset, ScriptingStringToUTF8(name));
    if (asset == nullptr)
        return nullptr;
    TextAsset::ScriptString text{STLAllocator<char>(kMemTextAsset)};
    // The explicit length keeps zero bytes inside the data. A null or empty array skips the copy,
    // as there is no element 0 to address, and gives an asset with empty text.
    if (bytes != nullptr && mono_array_length(bytes) > 0)
        text.assign(mono_array_addr(bytes, char, 0), mono_array_length(bytes));
    asset->SetScriptText(text);
    return WrapObjectForScripts(asset);
}

ScriptingObjectWrapper* Authoring_MakeAtlas(MonoString* name, int seed)
{
    if (!InSession() || name == nullptr)
        return nullptr;
    Texture2D* texture = MakeAsset<Texture2D>(CLASS_Texture2D, ScriptingStringToUTF8(name));
    if (texture == nullptr || !texture->InitTexture(kContentAtlasSize, kContentAtlasSize, kTexFormatRGBA32, 0, 1))
        return nullptr;
    // Cells meet edge to edge: sampling must not wrap into the opposite cell.
    texture->GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
    // Painted straight into the texture's memory. FillContentAtlas writes four bytes a texel, 1024
    // x 1024 x 4 = 4194304 bytes, so the size and format given to InitTexture must stay in step
    // with it.
    FillContentAtlas(seed, texture->GetRawImageData(0));
    return WrapObjectForScripts(texture);
}

// Materials made from the same shader text share one shader, found through the session's map. The
// key is the exact text, so even a difference in white space makes a second shader.
ScriptingObjectWrapper* Authoring_MakeMaterial(MonoString* name, MonoString* shaderText, ScriptingObjectWrapper* texture)
{
    if (!InSession() || name == nullptr || shaderText == nullptr)
        return nullptr;
    const std::string text = ScriptingStringToUTF8(shaderText);
    // A reference into the map: a new text first inserts a null entry, and the assignment below
    // fills it. If the creation fails the entry stays null, and the next call with this text tries
    // again.
    Shader*& shader = gSession->shaders[text];
    if (shader == nullptr)
    {
        // Stored, not parsed: the player parses it when it loads.
        const size_t quote = text.find('"');
        // The asset takes the name between the first two quotes, so a text starting with Shader
        // "Content/Unlit" gives Content/Unlit. Without a closed pair of quotes it is called
        // "Shader".
        const size_t end = quote == std::string::npos ? std::string::npos : text.find('"', quote + 1);
        shader = MakeAsset<Shader>(CLASS_Shader, end == std::string::npos ? "Shader" : text.substr(quote + 1, end - quote - 1));
        if (shader == nullptr)
            return nullptr;
        shader->SetScriptText(TextAsset::ScriptString(text.c_str(), STLAllocator<char>(kMemTextAsset)));
    }
    Halvo::Material* material = MakeAsset<Halvo::Material>(CLASS_Material, ScriptingStringToUTF8(name));
    if (material == nullptr)
        return nullptr;
    material->SetShader(shader);
    Halvo::SavedTexEnv mainTex;
    mainTex.texture = PPtr<Texture>(WrapperToObject<Texture>(texture));
    material->GetSavedProperties().texEnvs[Glazework::PropertyNameToID("_MainTex")] = mainTex;
    return WrapObjectForScripts(material);
}
// Renders the codes at the pixel size into an atlas texture; the glyphs and kerning are kept for the calls
// below.
ScriptingObjectWrapper* Authoring_RenderFontAtlas(MonoString* name, int pixelSize, MonoArray* codes, int atlasWidth)
{
    if (!InSession() || name == nullptr || codes == nullptr)
        return nullptr;
    // Checked before the face is opened, so bad sizes cost nothing and need no clean-up.
    if (pixelSize <= 0 || pixelSize > 256 || atlasWidth <= 0 || atlasWidth > 4096)
    {
        ThrowScriptEngineError("a font atlas needs a pixel size of 1 to 256 and a width of 1 to 4096");
        return nullptr;
    }
    // The codes are read as 32-bit integers, so the managed side must pass an int array.
    std::vector<int> wanted(GetScriptingArraySize(codes));
    for (size_t i = 0; i < wanted.size(); ++i)
        wanted[i] = mono_array_get(codes, int32_t, i);
    Font* face = MakeContentFontFace(kContentFontFace);
    if (face == nullptr)
    {
        ThrowScriptEngineError("the content font's face %s could not be opened", kContentFontFace);
        return nullptr;
    }
    // The result lives in the session, where Authoring_FontGlyphs and Authoring_FontKerning read
    // it; a script has to call them after this.
    const bool built = BuildContentGlyphAtlas(*face, pixelSize, wanted, atlasWidth, gSession->glyphs);
    // The face is needed only for the rendering. Destroying it before the result is tested covers
    // the failure path too.
    DestroySingleObject(face);
    if (!built)
    {
        ThrowScriptEngineError("the content font's glyphs could not be rendered");
        return nullptr;
    }
    Texture2D* texture = MakeAsset<Texture2D>(CLASS_Texture2D, ScriptingStringToUTF8(name));
    // The size comes from the built atlas, not from the atlasWidth argument, so that it agrees
    // with the pixels copied below.
    if (texture == nullptr ||
        !texture->InitTexture(gSession->glyphs.width, gSession->glyphs.height, kTexFormatRGBA32, 0, 1))
        return nullptr;
    texture->GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
    // Copies the whole buffer in one go, so the rows must be tightly packed, four bytes a texel,
    // and exactly fill the width and height used above.
    std::memcpy(texture->GetRawImageData(0), gSession->glyphs.rgba.data(), gSession->glyphs.rgba.size());
    return WrapObjectForScripts(texture);
}

// Copies the values into a new managed float array. An empty vector gives an array of length 0 and
// skips the copy.
MonoArray* FloatArray(const std::vector<float>& values)
{
    MonoArray* array = CreateScriptingArray(mono_get_single_class(), values.size());
    if (array != nullptr && !values.empty())
        std::memcpy(GetScriptingArrayStart<float>(array), values.data(), values.size() * sizeof(float));
    return array;
}

// Eight numbers a glyph: code, left, top, width, height, advance, atlas x, atlas y; then the line height.
MonoArray* Authoring_FontGlyphs()
{
    if (!InSession())
        return nullptr;
    // Glyph i starts at index 8 * i and the line height is the last element: two glyphs give 17
    // floats, with the line height at index 16. Codes survive the conversion, since a float holds
    // every integer up to 16777216 and Unicode ends at 1114111.
    std::vector<float> values;
    for (const ContentGlyph& glyph : gSession->glyphs.glyphs)
        values.insert(values.end(), {static_cast<float>(glyph.code), glyph.left, glyph.top, glyph.width, glyph.height,
                                     glyph.advance, static_cast<float>(glyph.atlasX), static_cast<float>(glyph.atlasY)});
    values.push_back(gSession->glyphs.lineHeight);
    return FloatArray(values);
}

// Three numbers a pair: first code, second code, offset in pixels.
MonoArray* Authoring_FontKerning()
{
    if (!InSession())
        return nullptr;
    // Pair i starts at index 3 * i. No value follows the pairs, so a font without kerning gives an
    // empty array.
    std::vector<float> values;
    for (const ContentKerning& pair : gSession->glyphs.kerning)
        values.insert(values.end(), {static_cast<float>(pair.first), static_cast<float>(pair.second), pair.offset});
    return FloatArray(values);
}
// Synthesizes the samples, wraps them as WAV bytes in memory and gives those to a new audio clip,
// so the clip holds a complete WAV image rather than bare samples.
ScriptingObjectWrapper* Authoring_MakeClip(MonoString* name, MonoString* kind, float frequency, float seconds)
{
    if (!InSession() || name == nullptr || kind == nullptr)
        return nullptr;
    const std::vector<float> samples = SynthesizeContentClip(ScriptingStringToUTF8(kind), frequency, seconds);
    // An empty result is how the synthesis reports that it made nothing; the message repeats all
    // three arguments so that the script's author can see which one to change.
    if (samples.empty())
    {
        ThrowScriptEngineError("no clip of kind \"%s\" at %g Hz for %g s", ScriptingStringToUTF8(kind).c_str(),
                               static_cast<double>(frequency), static_cast<double>(seconds));
        return nullptr;
    }
    AudioKit::WavBytes wav = AudioKit::MakeWavBytes(samples.data(), samples.size(), 1, kContentClipRate, 16);
    // The bytes are copied out first because the WAV buffer belongs to AudioKit and is released on
    // the next line.
    std::vector<uint8_t> bytes(wav.data, wav.data + wav.size);
    AudioKit::FreeWavBytes(wav);
    // Built without MakeAsset, so Reset and ApplyReset are not called here and the clip has to be
    // added to the made objects by hand below.
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(CLASS_AudioClip, 0, kMemBaseObject, CreateAndRegister));
    if (clip == nullptr)
        return nullptr;
    clip->SetName(ScriptingStringToUTF8(name).c_str());
    clip->SetAudioData(bytes, 0, false);
    gSession->made.push_back(clip);
    return WrapObjectForScripts(clip);
}

// A text asset holding a PNG (the engine's encoder) of the size: the atlas cell's colour with a white
// checker of the given square size over it.
ScriptingObjectWrapper* Authoring_MakePicture(MonoString* name, int width, int height, int cell, int square)
{
    if (!InSession() || name == nullptr)
        return nullptr;
    // The square must be above 0 because the pixel loop divides by it.
    if (width <= 0 || height <= 0 || width > 2048 || height > 2048 || square <= 0)
    {
        ThrowScriptEngineError("a picture needs a size of 1 to 2048 and a square above 0");
        return nullptr;
    }
    uint8_t color[4];
    // Uses the fixed atlas seed, not one a script gave to Authoring_MakeAtlas, so the colour
    // matches only an atlas made with kContentAtlasSeed. A cell outside 0 to 63 gives black.
    GetContentAtlasCellColor(kContentAtlasSeed, cell, color);
    const uint8_t white[4] = {255, 255, 255, 255};
    Image image(kTexFormatRGBA32, width, height);
    // Odd squares are white. With a square of 16, pixel (20, 5) gives 1 + 0 = 1 and is white,
    // while (20, 20) gives 1 + 1 = 2 and keeps the cell's colour.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelRGBA(x, y, ((x / square + y / square) & 1) != 0 ? white : color);
    dynamic_array<uint8_t> png;
    TextAsset* asset = MakeAsset<TextAsset>(CLASS_TextAsset, ScriptingStringToUTF8(name));
    if (asset == nullptr || !EncodeImageToPNG(image, png))
        return nullptr;
    // The length is passed explicitly because PNG data contains zero bytes, which would end a C
    // string early.
    asset->SetScriptText(TextAsset::ScriptString(reinterpret_cast<const char*>(png.data()), png.size(),
                                                 STLAllocator<char>(kMemTextAsset)));
    return WrapObjectForScripts(asset);
}
} // namespace

ContentSession* GetContentSession()
{
    return gSession;
}

// Stores the pointer only, so the session must outlive its use here. Passing null makes the
// authoring calls refuse to run again.
void SetContentSession(ContentSession* session)
{
    gSession = session;
}

// Registers the object under its lower-case path and remembers the original spelling for messages.
// The error pointer must not be null: it is written without a check. On failure neither the map
// nor the container has changed.
bool AddContentResource(ContentSession& session, const std::string& path, Object& object, std::string* error)
{
    if (session.resources == nullptr)
    {
        *error = "the build has no resource container";
        return false;
    }
    std::string lowered = path;
    // Lowers only A to Z, so the result does not depend on the locale and the bytes of multi-byte
    // UTF-8 characters pass through unchanged.
    for (char& c : lowered)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::map<std::string, std::string>::const_iterator taken = session.resourcePaths.find(lowered);
    // Paths that differ only in case collide: after "UI/Icon", "ui/icon" is refused, and so is
    // "UI/Icon" a second time.
    if (taken != session.resourcePaths.end())
    {
        *error = "the resource path \"" + path + "\" is the path \"" + taken->second + "\" in lower case";
        return false;
    }
    session.resourcePaths[lowered] = path;
    // Scripts lower their paths before the look-up.
    session.resources->AddResource(lowered, &object);
    return true;
}

// An event calling the function by name at the time (seconds) of the legacy clip; scripts cannot make
// event records themselves.
void Authoring_AddClipEvent(ScriptingObjectWrapper* clip, MonoString* function, float time)
{
    if (!InSession())
        return;
    // The cast gives null for an object of another class, so a wrong type ends in the same error
    // as a missing clip.
    AnimationClip* target = DynamicObjectCast<AnimationClip>(WrapperToObject(clip));
    const std::string name = function != nullptr ? ScriptingStringToUTF8(function) : std::string();
    // Written as a negated comparison so that NaN is refused too; time < 0 would be false for NaN
    // and let it through.
    if (target == nullptr || name.empty() || !(time >= 0.0f))
    {
        ThrowScriptEngineError("a clip event needs a clip, a function name and a time not below 0");
        return;
    }
    AnimationEvent event;
    event.time = time;
    event.functionName = name;
    target->AddEvent(event);
}

// A texture a material of this build stores under the property name; the shader is not parsed here, so the
// stored properties hold only what is set this way (and the main texture).
void Authoring_SetMaterialTexture(ScriptingObjectWrapper* material, MonoString* property, ScriptingObjectWrapper* texture)
{
    if (!InSession())
        return;
    Halvo::Material* target = DynamicObjectCast<Halvo::Material>(WrapperToObject(material));
    const std::string name = property != nullptr ? ScriptingStringToUTF8(property) : std::string();
    if (target == nullptr || name.empty())
    {
        ThrowScriptEngineError("a material texture needs a material and a property name");
        return;
    }
    Halvo::SavedTexEnv stored;
    stored.texture = PPtr<Texture>(WrapperToObject<Texture>(texture));
    // Assignment replaces an earlier entry, so setting "_MainTex" here overrides the texture
    // Authoring_MakeMaterial stored.
    target->GetSavedProperties().texEnvs[Glazework::PropertyNameToID(name.c_str())] = stored;
}

// Binds the native functions to the extern methods of the managed class. It must run before a
// script first calls one of them, but needs no session, as each function checks for that itself.
void RegisterContentAuthoringCalls()
{
    // The names carry no parameter list and the functions are passed as untyped pointers, so
    // nothing checks the signatures: a change to a function's parameters must be made in the
    // managed declaration as well.
    const struct
    {
        const char* name;
        const void* function;
    } calls[] = {
        {"HalvoContentAuthoring::Builtin", reinterpret_cast<const void*>(&Authoring_Builtin)},
        {"HalvoContentAuthoring::AddResource", reinterpret_cast<const void*>(&Authoring_AddResource)},
        {"HalvoContentAuthoring::AddPrefab", reinterpret_cast<const void*>(&Authoring_AddPrefab)},
        {"HalvoContentAuthoring::MakeTextAsset", reinterpret_cast<const void*>(&Authoring_MakeTextAsset)},
        {"HalvoContentAuthoring::MakeAtlas", reinterpret_cast<const void*>(&Authoring_MakeAtlas)},
        {"HalvoContentAuthoring::MakeMaterial", reinterpret_cast<const void*>(&Authoring_MakeMaterial)},
        {"HalvoContentAuthoring::RenderFontAtlas", reinterpret_cast<const void*>(&Authoring_RenderFontAtlas)},
        {"HalvoContentAuthoring::FontGlyphs", reinterpret_cast<const void*>(&Authoring_FontGlyphs)},
        {"HalvoContentAuthoring::FontKerning", reinterpret_cast<const void*>(&Authoring_FontKerning)},
        {"HalvoContentAuthoring::MakeClip", reinterpret_cast<const void*>(&Authoring_MakeClip)},
        {"HalvoContentAuthoring::MakePicture", reinterpret_cast<const void*>(&Authoring_MakePicture)},
        {"HalvoContentAuthoring::AddClipEvent", reinterpret_cast<const void*>(&Authoring_AddClipEvent)},
        // The painted materials' further textures.
        {"HalvoContentAuthoring::SetMaterialTexture", reinterpret_cast<const void*>(&Authoring_SetMaterialTexture)},
    };
    for (const auto& call : calls)
        mono_add_internal_call(call.name, call.function);
}
