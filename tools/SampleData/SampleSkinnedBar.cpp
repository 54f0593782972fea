/*
 * Builds a two-bone skinned bar for the level and also computes, without the engine's skinning,
 * where its corners end up in the world. Both sides draw on one constant description, one corner
 * function and one index list, so the stored mesh and the predicted triangles agree. The add
 * function first makes the mesh and material as shared assets, then a chain of bar, lower bone and
 * upper bone, and finally ties them together in the renderer. The objects are stored straight; the
 * bend appears only in the computed positions.
 */
#include "tools/SampleData/SampleSkinnedBar.h"

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Shader.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"
#include "Runtime/Shaders/Material.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"

namespace
{
// In front of the cube as the overlay camera sees it, right of its centre; its colour differs from the
// cube, the floor and the overlay's clear colour.
const SampleSkinnedBar kSampleSkinnedBar = {"Skinned Bar", "Bar Lower", "Bar Upper", "Overlay Camera",
                                            {-1.0f, -0.2f, -4.0f}, 0.2f, 0.5f, {0.25f, 0.45f, 0.85f, 1.0f},
                                            45.0f, 22.5f, 9};

const float kDegreesToRadians = 3.14159265358979f / 180.0f;

// The upper bone's turn about z: 45 degrees when bent, converted to radians for EulerToQuaternion,
// and a zero angle when straight.
Quaternionf Bend(bool bent)
{
    const SampleSkinnedBar& bar = kSampleSkinnedBar;
    return EulerToQuaternion(Vector3f(0.0f, 0.0f, bent ? bar.bendDegrees * kDegreesToRadians : 0.0f));
}

// The mesh's corners in the bar's own space: the lower quad, then the upper one.
void BarCorners(Vector3f corners[8])
{
    const SampleSkinnedBar& bar = kSampleSkinnedBar;
    const float h = bar.width * 0.5f;
    const float l = bar.segmentLength;
    // The joint height appears twice because the quads share no vertices: each can then follow its
    // own bone rigidly. With a segment length of 0.5 the rows are 0, 0.5, 0.5 and 1.
    const float rows[4] = {0.0f, l, l, 2.0f * l};
    for (int q = 0; q < 2; ++q)
    {
        // Each quad runs bottom left, bottom right, top right, top left. The index list and the
        // split at vertex 4 between lower and upper bone both depend on this order.
        corners[q * 4 + 0] = Vector3f(-h, rows[q * 2], 0.0f);
        corners[q * 4 + 1] = Vector3f(h, rows[q * 2], 0.0f);
        corners[q * 4 + 2] = Vector3f(h, rows[q * 2 + 1], 0.0f);
        corners[q * 4 + 3] = Vector3f(-h, rows[q * 2 + 1], 0.0f);
    }
}

// Clockwise on the screen of a camera looking down +z: bottom left, top left, top right, then bottom right.
const uint16_t kBarIndices[12] = {0, 3, 2, 0, 2, 1, 4, 7, 6, 4, 6, 5};

// Places a bar-space point in the world as the bones would. The lower part is only shifted by the
// foot; the upper part turns about the joint, not the foot. The bent tip (0, 1, 0) is 0.5 above
// the joint, turns to about (-0.354, 0.354, 0), and lands near (-1.354, 0.654, -4).
Vector3f ToWorld(const Vector3f& local, bool upper, bool bent)
{
    const SampleSkinnedBar& bar = kSampleSkinnedBar;
    const Vector3f foot(bar.position[0], bar.position[1], bar.position[2]);
    if (!upper)
        return foot + local;
    const Vector3f joint(0.0f, bar.segmentLength, 0.0f);
    return foot + joint + RotateVectorByQuat(Bend(bent), local - joint);
}
} // namespace

const SampleSkinnedBar& GetSampleSkinnedBar()
{
    return kSampleSkinnedBar;
}

std::vector<Vector3f> GetSampleSkinnedBarTriangles(bool bent)
{
    Vector3f corners[8];
    BarCorners(corners);
    std::vector<Vector3f> out;
    // Indices from 4 up belong to the upper quad, matching the bone weights given to the mesh.
    for (uint16_t index : kBarIndices)
        out.push_back(ToWorld(corners[index], index >= 4, bent));
    return out;
}

Vector3f GetSampleSkinnedBarPoint(float t, bool bent)
{
    const SampleSkinnedBar& bar = kSampleSkinnedBar;
    // Bar space starts at the foot, so the joint is one segment length up: t = 0 gives the joint,
    // which bending leaves in place, and t = 1 the tip. t is not clamped.
    return ToWorld(Vector3f(0.0f, bar.segmentLength * (1.0f + t), 0.0f), true, bent);
}

namespace
{
// Returns the first component that casts to T, or null when the object has none.
template <class T> T* BarComponent(Halvo::GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (T* component = DynamicObjectCast<T>(gameObject.GetComponentAtIndex(i)))
            return component;
    return nullptr;
}

// The class ID must be that of T, because the cast is unchecked. An asset enters made only once it
// is reset and named; on failure made is left as it was.
template <class T> T* CreateBarAsset(int classID, const char* name, std::vector<Object*>& made)
{
    T* asset = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
    if (asset == nullptr)
        return nullptr;
    asset->Reset();
    asset->ApplyReset();
    asset->SetName(name);
    made.push_back(asset);
    return asset;
}
} // namespace

bool AddSampleSkinnedBar(DataFolderWriter& writer, std::vector<Object*>& made,
                         const std::map<std::string, Object*>& builtins, std::vector<Halvo::GameObject*>& gameObjects)
{
    const SampleSkinnedBar& bar = kSampleSkinnedBar;
    // Looked up before anything is created, so a missing shader leaves made and gameObjects
    // untouched. Later failures can leave finished pieces in them.
    const std::map<std::string, Object*>::const_iterator shader = builtins.find("Normal-Diffuse.shader");
    if (shader == builtins.end())
        return false;
    Mesh* mesh = CreateBarAsset<Mesh>(CLASS_Mesh, "Sample Skinned Bar", made);
    Halvo::Material* material = CreateBarAsset<Halvo::Material>(CLASS_Material, bar.name, made);
    if (mesh == nullptr || material == nullptr)
        return false;
    Vector3f corners[8];
    BarCorners(corners);
    // The bar faces -z, towards a camera looking down +z, in line with the winding of its
    // triangles.
    const Vector3f normals[8] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1),
                                 Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    mesh->SetVertices(corners, 8);
    mesh->SetNormals(normals, 8);
    mesh->SetIndices(kBarIndices, 12, 0, kPrimitiveTriangles, kMeshIndices16Bit);
    BoneInfluence skin[8];
    // Full weight on a single bone: vertices 0 to 3 follow bone 0, 4 to 7 bone 1. These numbers
    // index both the bind poses and the renderer's bone list, so all three must keep the order
    // lower, upper.
    for (int v = 0; v < 8; ++v)
        skin[v] = {{1.0f, 0.0f, 0.0f, 0.0f}, {v < 4 ? 0 : 1, 0, 0, 0}};
    mesh->SetBoneWeights(skin, 8);
    // Bone-to-bar matrices at rest: the lower bone sits at the foot, the upper one at the joint.
    Matrix4x4f poses[2];
    // Shifting down by one segment length takes a bar-space vertex into the upper bone's space:
    // the joint at (0, 0.5, 0) becomes the origin, the point the bone turns about.
    poses[1].SetTR(Vector3f(0.0f, -bar.segmentLength, 0.0f), Quaternionf());
    mesh->SetBindPoses(poses, 2);
    mesh->RecalculateBounds();
    material->SetShader(DynamicObjectCast<Shader>(shader->second));
    Halvo::SavedProperties& saved = material->GetSavedProperties();
    saved.colors[Glazework::PropertyNameToID("_Color")] =
        ColorRGBAf(bar.color[0], bar.color[1], bar.color[2], bar.color[3]);
    saved.texEnvs[Glazework::PropertyNameToID("_MainTex")] = Halvo::SavedTexEnv();
    writer.AddSharedAsset(0, *mesh);
    writer.AddSharedAsset(0, *material);

    // The null ends each list of component names.
    Halvo::GameObject* root = CreateGameObject(bar.name, "Transform", "SkinnedMeshRenderer", nullptr);
    Halvo::GameObject* lower = CreateGameObject(bar.lowerBoneName, "Transform", nullptr);
    Halvo::GameObject* upper = CreateGameObject(bar.upperBoneName, "Transform", nullptr);
    if (root == nullptr || lower == nullptr || upper == nullptr)
        return false;
    Transform* rootTransform = BarComponent<Transform>(*root);
    Transform* lowerTransform = BarComponent<Transform>(*lower);
    Transform* upperTransform = BarComponent<Transform>(*upper);
    rootTransform->SetLocalPosition(Vector3f(bar.position[0], bar.position[1], bar.position[2]));
    // Chaining the bones makes the offsets relative: the lower bone sits on the foot at (-1, -0.2,
    // -4) and the upper one 0.5 above it, at (-1, 0.3, -4). This rest pose has to match the bind
    // poses, or the unbent mesh would already be distorted.
    lowerTransform->SetParent(rootTransform, 0);
    lowerTransform->SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    upperTransform->SetParent(lowerTransform, 0);
    upperTransform->SetLocalPosition(Vector3f(0.0f, bar.segmentLength, 0.0f));
    for (Halvo::GameObject* gameObject : {root, lower, upper})
    {
        gameObject->SetLayer(static_cast<uint32_t>(bar.layer));
        // The game objects are handed back here and not in made, which receives only the mesh and
        // material.
        gameObjects.push_back(gameObject);
    }
    SkinnedMeshRenderer* renderer = BarComponent<SkinnedMeshRenderer>(*root);
    if (renderer == nullptr)
        return false;
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Halvo::Material>(material), 0);
    // Lower first, then upper, as the vertex weights number them; swapping them would attach each
    // quad to the wrong bone.
    renderer->SetBones({PPtr<Transform>(lowerTransform), PPtr<Transform>(upperTransform)});
    renderer->SetMesh(mesh);
    // One bone a vertex, whatever the quality level says.
    renderer->SetQuality(1);
    return true;
}
