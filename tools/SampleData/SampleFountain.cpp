/*
 * Builds a particle object and the two assets it draws with, from constants. The assets are
 * finished first, because the renderer refers to the material and the material to the dot texture.
 * They are listed in made and handed to the writer as shared assets, while the game object only
 * goes to the caller's gameObjects list. Its script is not attached here.
 */
#include "tools/SampleData/SampleFountain.h"

#include <cmath>

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Graphics/Shader.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

namespace
{
// On the floor right of the cube and behind the checker quad, below the overlay camera's quarter.
const SampleFountain kSampleFountain = {"Fountain", {1.3f, 0.08f, -1.0f}, {0.6f, 0.0f, 0.6f}, 0.9f, 30};
// Side in texels. Being even, it puts the centre between texels 15 and 16, so no texel reaches
// full alpha.
const int kDotSize = 32;

// The cast is unchecked, so T has to be the class that classID stands for. A failed creation
// returns null and leaves made as it was.
template <class T> T* MakeAsset(int classID, const char* name, std::vector<Object*>& made)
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

const SampleFountain& GetSampleFountain()
{
    return kSampleFountain;
}

// Without the additive shader among the builtins it returns before making anything, and logs
// nothing. On a later failure, what is already in made stays there for the caller to destroy.
void AddSampleFountain(DataFolderWriter& writer, std::vector<Object*>& made,
                       const std::map<std::string, Object*>& builtins, std::vector<Halvo::GameObject*>& gameObjects)
{
    const SampleFountain& f = kSampleFountain;
    const std::map<std::string, Object*>::const_iterator shader = builtins.find("Particle Add.shader");
    if (shader == builtins.end())
        return;
    Texture2D* dot = MakeAsset<Texture2D>(CLASS_Texture2D, "Fountain Dot", made);
    Halvo::Material* material = MakeAsset<Halvo::Material>(CLASS_Material, "Fountain", made);
    if (dot == nullptr || material == nullptr || !dot->InitTexture(kDotSize, kDotSize, kTexFormatRGBA32, 0, 1))
        return;
    // White with an alpha that falls off smoothly from the centre.
    uint8_t* texel = dot->GetRawImageData(0);
    // The pointer runs on across rows, four bytes a texel. Coordinates are taken at texel centres
    // and scaled to -1..1: x = 15 gives 15.5 / 32 * 2 - 1 = -0.03125.
    for (int y = 0; y < kDotSize; ++y)
        for (int x = 0; x < kDotSize; ++x, texel += 4)
        {
            const float dx = (x + 0.5f) / kDotSize * 2.0f - 1.0f, dy = (y + 0.5f) / kDotSize * 2.0f - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Texel (15, 15) gets alpha 254 and (0, 15) gets 1. Beyond r = 1 the formula would
            // rise again, giving the corner texel 196 instead of 0, hence the cut.
            const float a = r >= 1.0f ? 0.0f : (1.0f - r * r) * (1.0f - r * r);
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
        }
    material->SetShader(DynamicObjectCast<Shader>(shader->second));
    Halvo::SavedProperties& saved = material->GetSavedProperties();
    saved.colors[Glazework::PropertyNameToID("_TintColor")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    saved.texEnvs[Glazework::PropertyNameToID("_MainTex")].texture = PPtr<Texture>(dot);
    writer.AddSharedAsset(0, *dot);
    writer.AddSharedAsset(0, *material);

    // The null pointer ends the variable list of component names.
    Halvo::GameObject* gameObject = CreateGameObject(f.name, "Transform", "EllipsoidParticleEmitter", "ParticleAnimator",
                                                     "WorldParticleCollider", "ParticleRenderer", nullptr);
    if (gameObject == nullptr)
    {
        ErrorString("The sample fountain could not be made");
        return;
    }
    gameObject->GetTransformPtr()->SetLocalPosition(Vector3f(f.position[0], f.position[1], f.position[2]));
    if (EllipsoidParticleEmitter* emitter = gameObject->QueryComponentExactType<EllipsoidParticleEmitter>())
    {
        emitter->m_Ellipsoid = Vector3f(0.15f, 0.03f, 0.15f);
        emitter->m_MinSize = 0.12f;
        emitter->m_MaxSize = 0.2f;
        emitter->m_MinEnergy = 1.0f;
        emitter->m_MaxEnergy = 1.5f;
        emitter->m_MinEmission = emitter->m_MaxEmission = 20.0f;
        // The start velocity points down as the animator's force does, and a random share of 0.5
        // in y is too small to turn it upwards.
        emitter->m_WorldVelocity = Vector3f(0.0f, -6.0f, 0.0f);
        emitter->m_RndVelocity = Vector3f(0.6f, 0.5f, 0.6f);
    }
    if (ParticleAnimator* animator = gameObject->QueryComponentExactType<ParticleAnimator>())
    {
        animator->m_Force = Vector3f(0.0f, -9.8f, 0.0f);
        animator->m_Damping = 0.7f;
        // Warm white at birth fading to a dim orange.
        const ColorRGBA32 keys[5] = {{255, 250, 220, 255}, {255, 230, 170, 230}, {255, 200, 120, 190},
                                     {240, 150, 80, 120}, {200, 100, 40, 40}};
        for (int i = 0; i < 5; ++i)
            animator->m_ColorAnimation[i] = keys[i];
    }
    if (WorldParticleCollider* collider = gameObject->QueryComponentExactType<WorldParticleCollider>())
    {
        collider->m_BounceFactor = 0.3f;
        // The fountain's script logs its collision line from this message.
        collider->m_SendCollisionMessage = true;
    }
    if (ParticleRenderer* renderer = gameObject->QueryComponentExactType<ParticleRenderer>())
    {
        // The slot has to exist before material 0 is set.
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Halvo::Material>(material), 0);
        renderer->m_StretchParticles = ParticleRenderer::kBillboard;
    }
    gameObjects.push_back(gameObject);
}
