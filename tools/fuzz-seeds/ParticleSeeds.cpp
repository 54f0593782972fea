/*
 * Builds one game object per row of a small value table and spreads the row's numbers over its
 * particle emitter, animator, renderer and collider. Most values go straight into the fields, so
 * they reach the serialised data as they stand. Each object is then recorded in the caller's list
 * and added to the writer together with its components, all under one file name. Nothing is
 * destroyed here: the objects stay alive for the caller to deal with.
 */
#include "tools/fuzz-seeds/ParticleSeeds.h"

#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

// A const at namespace scope is private to its source file by default; the extern declaration in
// the included header is what lets other files link to it.
const char* const kParticleSeedFile = "particles";

namespace
{
// NaN makes every ordered comparison false, so a limit test written with < or > can let it
// through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// One row of the table. A single number feeds several fields: size alone sets the particle sizes,
// random velocity, ellipsoid, growth and the renderer's maximum size.
struct EmitterValues
{
    const char* name;
    float emission, energy, size;
    int xTile, yTile;
    float cycles, damping, bounce;
};
} // namespace

void AddParticleSeedObjects(DataFolderWriter& writer, std::vector<Object*>& made)
{
    // The first row holds ordinary values and the others extremes. Tile counts of 100000 by 100000
    // multiply to 10 billion, beyond a 32-bit int. The lowest int is written as a subtraction
    // because 2147483648 itself doesn't fit in an int.
    const EmitterValues rows[] = {
        {"Particles Plain", 50.0f, 3.0f, 0.1f, 2, 2, 1.0f, 0.5f, 0.5f},
        {"Particles NaN", kNaN, kNaN, kNaN, 1, 1, kNaN, kNaN, kNaN},
        {"Particles Huge", 1e30f, kInf, 1e30f, 100000, 100000, 1e30f, 1e30f, 1e30f},
        {"Particles Negative", -1e30f, -5.0f, -1.0f, -3, -2147483647 - 1, -1.0f, -2.0f, -1.0f},
    };
    for (const EmitterValues& row : rows)
    {
        // The component names are a variable-length list, and the closing nullptr marks its end.
        Halvo::GameObject* gameObject =
            CreateGameObject(row.name, "Transform", "EllipsoidParticleEmitter", "ParticleAnimator",
                             "WorldParticleCollider", "ParticleRenderer", nullptr);
        if (gameObject == nullptr)
            continue;
        if (EllipsoidParticleEmitter* emitter = gameObject->QueryComponentExactType<EllipsoidParticleEmitter>())
        {
            // Minimum and maximum are set to the same value, so each range shrinks to that one
            // number.
            emitter->m_MinEmission = emitter->m_MaxEmission = row.emission;
            emitter->m_MinEnergy = emitter->m_MaxEnergy = row.energy;
            emitter->m_MinSize = emitter->m_MaxSize = row.size;
            emitter->m_RndVelocity = Vector3f(row.size, row.size, row.size);
            emitter->m_Ellipsoid = Vector3f(row.size, row.size, row.size);
            emitter->m_MinEmitterRange = row.cycles;
            // Only the negative row has xTile below zero, so it alone becomes one-shot; the same
            // test picks its different stretch value below.
            emitter->m_OneShot = row.xTile < 0;
        }
        if (ParticleAnimator* animator = gameObject->QueryComponentExactType<ParticleAnimator>())
        {
            animator->m_Damping = row.damping;
            animator->m_SizeGrow = row.size;
            // Three unrelated numbers make up the vector; the huge row gives (1e30, infinity,
            // 1e30).
            animator->m_Force = Vector3f(row.emission, row.energy, row.size);
            animator->SetAutodestruct(true);
        }
        if (ParticleRenderer* renderer = gameObject->QueryComponentExactType<ParticleRenderer>())
        {
            renderer->m_XTile = row.xTile;
            renderer->m_YTile = row.yTile;
            renderer->m_Cycles = row.cycles;
            renderer->m_MaxParticleSize = row.size;
            renderer->m_StretchParticles = row.xTile < 0 ? 9 : 3;
        }
        if (WorldParticleCollider* collider = gameObject->QueryComponentExactType<WorldParticleCollider>())
        {
            collider->m_BounceFactor = row.bounce;
            collider->m_MinKillVelocity = row.bounce;
            collider->m_CollisionEnergyLoss = row.energy;
            collider->m_SendCollisionMessage = true;
        }
        // Only game objects go into the list; their components are reached through them.
        made.push_back(gameObject);
        writer.AddObject(kParticleSeedFile, *gameObject);
        // This covers every component, including the Transform that none of the blocks above
        // touch, and passes over empty slots.
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (Halvo::Component* component = gameObject->GetComponentAtIndex(i))
                writer.AddObject(kParticleSeedFile, *component);
    }
}
