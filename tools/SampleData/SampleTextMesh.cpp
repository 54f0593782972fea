/*
 * Creates the sample's text mesh object and computes the world box its text must stay within. Both
 * work from the same constant description, so the object's position and character size agree with
 * the box. The text itself is not set on the component here.
 */
#include "tools/SampleData/SampleTextMesh.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The built-in font's pixel scale: one font pixel is 0.1 units at character size 1.
const float kBuiltinPixelScale = 0.1f;

const SampleTextMesh kSampleTextMesh = {"Sample Text", "Halvo", {0.0f, 0.5f, -3.5f}, 0.12f, 16, 4, 1, 3.2f, 1.3f};

// Returns the first component that casts to T, so asking for a base class such as Renderer finds
// the MeshRenderer; null when none does.
template <class T> T* FirstComponent(Halvo::GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (T* component = DynamicObjectCast<T>(gameObject.GetComponentAtIndex(i)))
            return component;
    }
    return nullptr;
}
} // namespace

const SampleTextMesh& GetSampleTextMesh()
{
    return kSampleTextMesh;
}

Halvo::GameObject* CreateSampleTextMesh(Object* fontMaterial)
{
    const SampleTextMesh& description = kSampleTextMesh;
    Halvo::Material* material = DynamicObjectCast<Halvo::Material>(fontMaterial);
    // Tested before the object is created, so a wrong or null material leaves no object behind.
    if (material == nullptr)
        return nullptr;
    // The closing nullptr ends the variable list of component names.
    Halvo::GameObject* gameObject =
        CreateGameObject(description.name, "Transform", "MeshRenderer", "TextMesh", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    Transform* transform = FirstComponent<Transform>(*gameObject);
    TextMesh* text = FirstComponent<TextMesh>(*gameObject);
    Renderer* renderer = FirstComponent<Renderer>(*gameObject);
    if (transform == nullptr || text == nullptr || renderer == nullptr)
        return nullptr;
    transform->SetLocalPosition(Vector3f(description.position[0], description.position[1], description.position[2]));
    text->SetCharacterSize(description.characterSize);
    text->SetAnchor(description.anchor);
    text->SetAlignment(description.alignment);
    // The slot must exist before material 0 is assigned to it.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Halvo::Material>(material), 0);
    return gameObject;
}

void GetSampleTextMeshWorldBox(float minCorner[3], float maxCorner[3])
{
    const SampleTextMesh& d = kSampleTextMesh;
    // 0.12 * 0.1 * 16 gives 0.192 units per em, so the half sizes are 0.3072 and 0.1248.
    const float unitsPerEm = d.characterSize * kBuiltinPixelScale * static_cast<float>(d.emPixels);
    const float halfWidth = 0.5f * d.widthEms * unitsPerEm;
    const float halfHeight = 0.5f * d.heightEms * unitsPerEm;
    // The text is flat, so the box has no depth: z is -3.5 at both corners, while y runs from
    // 0.3752 to 0.6248. Extending equally to both sides relies on the middle centre anchor.
    const float half[3] = {halfWidth, halfHeight, 0.0f};
    for (int i = 0; i < 3; ++i)
    {
        minCorner[i] = d.position[i] - half[i];
        maxCorner[i] = d.position[i] + half[i];
    }
}
