/*
 * Keeps two registries of renames: old type names with the newer names they may become, and fields
 * with the old names they may be read from. The Register functions fill them and the IsAllowed
 * functions answer by comparing text, so equal names at different addresses match. The Get
 * functions return the live registries, not copies. Every lookup is a single step in one
 * direction, and chains of renames are not followed.
 */
#include "Runtime/Serialize/NameConversions.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kNameConversionsSource = "Runtime/Serialize/NameConversions";

TypeNameConversionMap& TypeConversions()
{
    // Built on the first call, so the registry exists whichever code asks for it first.
    static TypeNameConversionMap conversions;
    return conversions;
}

AllowNameConversionMap& NameConversions()
{
    static AllowNameConversionMap conversions;
    return conversions;
}
} // namespace

bool IsAllowedTypeNameConversion(const char* oldTypeName, const char* newTypeName)
{
    if (oldTypeName == nullptr || newTypeName == nullptr)
        return false;
    // One old name may have several newer ones, so the whole range of equal keys is searched.
    auto range = TypeConversions().equal_range(oldTypeName);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (std::strcmp(it->second, newTypeName) == 0)
            return true;
    }
    return false;
}

void RegisterAllowTypeNameConversion(const char* oldTypeName, const char* newTypeName)
{
    if (oldTypeName == nullptr || newTypeName == nullptr)
    {
        LogMessage("Type name conversion with a null name is ignored.", 0, kNameConversionsSource, __LINE__,
                   kLogModeError, 0, 0);
        return;
    }
    // Registering twice (a second persistent manager) must not grow the registry.
    if (IsAllowedTypeNameConversion(oldTypeName, newTypeName))
        return;
    TypeConversions().emplace(oldTypeName, newTypeName);
}

void RegisterAllowNameConversion(const char* className, const char* oldName, const char* newName)
{
    if (className == nullptr || oldName == nullptr || newName == nullptr)
    {
        LogMessage("Field name conversion with a null name is ignored.", 0, kNameConversionsSource, __LINE__,
                   kLogModeError, 0, 0);
        return;
    }
    // The key holds the new name, because a reader starts from the field it wants and asks which
    // old names will do. The first rename of a field creates its set, and a repeated old name
    // leaves the set as it is.
    NameConversions()[std::make_pair(className, newName)].insert(oldName);
}

void RegisterDefaultTypeNameConversions()
{
    // Old name first, newer name second. The pairs work one way and do not chain: "vector_map" may
    // become "map" and "map" may become "vector", but that does not let "vector_map" become
    // "vector".
    static const char* const kPairs[][2] = {
        {"PPtr<TransformComponent>", "PPtr<Transform>"},
        {"PPtr<FileTexture>", "PPtr<Texture2D>"},
        {"PPtr<FileTexture>", "PPtr<Texture>"},
        {"PPtr<Animation>", "PPtr<AnimationClip>"},
        {"PPtr<GOComponent>", "PPtr<Component>"},
        {"PPtr<Script>", "PPtr<TextAsset>"},
        {"UniqueIdentifier", "GUID"},
        {"Vector3f", "Vector2f"},
        {"Vector3f", "Vector4f"},
        {"vector_set", "set"},
        {"vector_map", "map"},
        {"map", "vector"},
        {"set", "vector"},
        {"list", "vector"},
        {"deque", "vector"},
        {"dynamic_array", "vector"},
        {"TypelessData", "dynamic_array"},
        {"tricky_vector", "vector"},
        {"PPtr<DataTemplate>", "PPtr<Prefab>"},
        {"PPtr<EditorExtension>", "PPtr<Object>"},
        {"GUIStyle", "vector"},
        {"Generic Mono", "GUIStyle"},
        {"Generic Mono", "RectOffset"},
        {"Generic Mono", "GUIStyleState"},
        {"PPtr<$Texture2D>", "PPtr<Texture2D>"},
        {"PPtr<$Font>", "PPtr<Font>"},
    };
    for (const auto& pair : kPairs)
        RegisterAllowTypeNameConversion(pair[0], pair[1]);
}

const TypeNameConversionMap& GetAllowedTypeNameConversions()
{
    return TypeConversions();
}

const AllowNameConversionMap& GetAllowedNameConversions()
{
    return NameConversions();
}

bool IsAllowedNameConversion(const char* className, const char* oldName, const char* newName)
{
    if (className == nullptr || oldName == nullptr || newName == nullptr)
        return false;
    const AllowNameConversionMap& conversions = NameConversions();
    // Uses find rather than the index operator, so a query never adds an empty entry.
    auto it = conversions.find(std::make_pair(className, newName));
    return it != conversions.end() && it->second.count(oldName) != 0;
}
