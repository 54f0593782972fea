/*
 * Checks that resetting the particle random generators restores their seeds, and that the
 * per-frame entry points report their calls. The first test advances four shared generators,
 * resets them and compares their state with new ones; the second records four static update calls
 * and compares the names in call order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRandom.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Utilities/Rand.h"
#include "tests/ServiceCallRecorder.h"

namespace
{
TEST(ParticleRandomTest, ResetSeedsEachGeneratorWithItsOwnSeed)
{
    Rand* generators[] = {&GetParticleAnimatorRandom(), &GetEllipsoidParticleEmitterRandom(0),
                          &GetEllipsoidParticleEmitterRandom(1), &GetParticleEmitterRandom()};
    // Paired with generators by index: the animator starts at 2, the two ellipsoid generators at 3
    // and 4, the emitter at 5.
    const uint32_t seeds[] = {2, 3, 4, 5};
    // Moves the generators off their start state, so a reset that did nothing would fail below.
    for (Rand* generator : generators)
        for (int i = 0; i < 7; ++i)
            generator->Get();

    ResetParticleRandomGenerators();
    for (int i = 0; i < 4; ++i)
    {
        const Rand fresh(seeds[i]);
        EXPECT_EQ(generators[i]->x, fresh.x);
        EXPECT_EQ(generators[i]->y, fresh.y);
        EXPECT_EQ(generators[i]->z, fresh.z);
        EXPECT_EQ(generators[i]->w, fresh.w);
    }
    // An index outside 0 and 1 answers the first ellipsoid generator rather than reading past the pair.
    EXPECT_EQ(&GetEllipsoidParticleEmitterRandom(7), &GetEllipsoidParticleEmitterRandom(0));
}

TEST(ParticleRandomTest, FrameUpdatesReportThemselves)
{
    ServiceCallRecorder calls;
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
    ParticleEmitter::UpdateAllEmitters();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
    EXPECT_EQ(calls.Stop(),
              (std::vector<std::string>{"ParticleSystem::BeginUpdateAll", "ParticleSystem::EndUpdateAll",
                                        "ParticleEmitter::UpdateAllEmitters",
                                        "SkinnedMeshRenderer::UpdateAllSkinnedMeshes"}));
}
} // namespace
