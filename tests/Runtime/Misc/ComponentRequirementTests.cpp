/*
 * Registers a small class hierarchy and checks two lookups by class id: the components a class
 * requires, and whether a game object may hold several of that class. The suite set-up registers
 * the classes once and the tests only query them, so the tests need no order among themselves. The
 * expected answers depend on the base class given to each registration, so moving a class to
 * another base can change the tables below.
 */
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "tests/ClassRegistration.h"

namespace
{
// Ids for classes the engine's id table leaves without a number.
const int kJoint = 210;
const int kFancyRenderer = 211;
const int kClothRenderer = 212;
const int kLoudAudioSource = 213;

// The size of 8 and the ProduceAbstractObject factory are placeholders even for concrete classes:
// these tests ask about ids and derivation and create no objects.
void Register(int classID, int baseClassID, const char* name, bool isAbstract = false)
{
    Object::RegisterClass(classID, baseClassID, name, 8, &ProduceAbstractObject, isAbstract);
}

void RegisterRequirementTestClasses()
{
    RegisterClass_Object();
    RegisterClass_EditorExtension();
    RegisterClass_Component();
    RegisterClass_Transform();
    Register(CLASS_Behaviour, CLASS_Component, "Behaviour", true);
    Register(CLASS_Renderer, CLASS_Component, "Renderer", true);
    Register(CLASS_MeshRenderer, CLASS_Renderer, "MeshRenderer");
    // Derived from a row's class under a name of its own.
    Register(kFancyRenderer, CLASS_Renderer, "FancyRenderer");
    Register(CLASS_Collider, CLASS_Component, "Collider", true);
    Register(CLASS_BoxCollider, CLASS_Collider, "BoxCollider");
    Register(CLASS_Rigidbody, CLASS_Component, "Rigidbody");
    // A joint that is also a collider and a flare layer inherits three rows: Collider (Transform),
    // Joint (Rigidbody) and its own FlareLayer row (Camera), which come out sorted.
    Register(kJoint, CLASS_Collider, "Joint", true);
    Register(CLASS_HingeJoint, kJoint, "HingeJoint");
    Register(CLASS_FlareLayer, CLASS_HingeJoint, "FlareLayer");
    Register(CLASS_Camera, CLASS_Behaviour, "Camera");
    Register(CLASS_GUILayer, CLASS_Behaviour, "GUILayer");
    Register(CLASS_AudioBehaviour, CLASS_Behaviour, "AudioBehaviour", true);
    Register(CLASS_AudioSource, CLASS_AudioBehaviour, "AudioSource");
    // Derives from a class that has a rule in both lookups: the required Transform is inherited,
    // the permission to be added several times is not.
    Register(kLoudAudioSource, CLASS_AudioSource, "LoudAudioSource");
    Register(CLASS_BuiltInAudioFilter, CLASS_Behaviour, "BuiltInAudioFilter", true);
    Register(CLASS_AudioLowPassFilter, CLASS_BuiltInAudioFilter, "AudioLowPassFilter");
    Register(CLASS_MonoBehaviour, CLASS_Behaviour, "MonoBehaviour");
    // Requires InteractiveCloth, which is not registered: the row has no effect.
    Register(kClothRenderer, CLASS_Component, "ClothRenderer");
}

class ComponentRequirementTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterTestClasses({{CLASS_Object, &RegisterRequirementTestClasses}}); }
};

struct RequiredCase
{
    int classID;
    std::vector<int> required;
};

// Vectors are compared with their order, so the lists must come out sorted as written. FlareLayer
// shows the gathering: it derives from HingeJoint, Joint and Collider in turn and collects
// Rigidbody and Transform from them besides its own Camera. GUILayer lists Camera alone although
// Camera needs a Transform, so the requirements of a required class are not pulled in. The closing
// check compares addresses, so the function has to hand out a stored list, not a fresh one.
TEST_F(ComponentRequirementTest, RequiredComponentsFollowTheRowsThroughDerivation)
{
    const RequiredCase cases[] = {
        {CLASS_Transform, {}},
        {CLASS_Renderer, {CLASS_Transform}},
        {CLASS_MeshRenderer, {CLASS_Transform}},
        {kFancyRenderer, {CLASS_Transform}},
        {CLASS_Collider, {CLASS_Transform}},
        {CLASS_BoxCollider, {CLASS_Transform}},
        {kJoint, {CLASS_Transform, CLASS_Rigidbody}},
        {CLASS_HingeJoint, {CLASS_Transform, CLASS_Rigidbody}},
        {CLASS_FlareLayer, {CLASS_Transform, CLASS_Camera, CLASS_Rigidbody}},
        {CLASS_Rigidbody, {CLASS_Transform}},
        {CLASS_Camera, {CLASS_Transform}},
        {CLASS_GUILayer, {CLASS_Camera}},
        {CLASS_AudioSource, {CLASS_Transform}},
        {kLoudAudioSource, {CLASS_Transform}},
        {CLASS_AudioLowPassFilter, {CLASS_AudioBehaviour}},
        {CLASS_MonoBehaviour, {}},
        {kClothRenderer, {}},
        // Not registered at all: an empty entry.
        {CLASS_ParticleSystem, {}},
        {9999, {}},
    };
    for (const RequiredCase& c : cases)
        EXPECT_EQ(FindRequiredComponents(c.classID), c.required) << "class " << c.classID;
    // Asking again answers the same list.
    EXPECT_EQ(&FindRequiredComponents(CLASS_FlareLayer), &FindRequiredComponents(CLASS_FlareLayer));
}

// AudioSource and HingeJoint are allowed, yet LoudAudioSource and FlareLayer, which derive from
// them, are not: the answer must not be looked up through the base classes.
TEST_F(ComponentRequirementTest, MultipleAllowedByExactClass)
{
    // NetworkView is not registered here and -1 belongs to no class in this table; both have to
    // answer false like an ordinary refusal.
    const struct
    {
        int classID;
        bool allowed;
    } cases[] = {
        {CLASS_HingeJoint, true},      {CLASS_AudioSource, true},  {CLASS_MonoBehaviour, true},
        {kLoudAudioSource, false},     {CLASS_FlareLayer, false},  {kJoint, false},
        {CLASS_Camera, false},         {CLASS_Transform, false},   {CLASS_BoxCollider, false},
        {CLASS_AudioBehaviour, false}, {CLASS_NetworkView, false}, {-1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMultipleAllowed(c.classID), c.allowed) << "class " << c.classID;
}
} // namespace
