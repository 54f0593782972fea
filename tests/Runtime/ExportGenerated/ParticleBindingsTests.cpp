/*
 * Walks the table of all internal calls and checks which ones the two particle classes own.
 */
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Scripting/InternalCallTable.h"

namespace
{
// The legacy particle group: exactly the emitter's five calls and the animator's two.
TEST(ParticleBindings, GroupsHoldTheirClassesCalls)
{
    size_t count = 0;
    const InternalCallEntry* entries = GetAllInternalCalls(&count);
    std::set<std::string> emitter, animator;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = entries[i].name;
        // rfind with position 0 can match only at the start of the name, so this is a prefix test.
        if (name.rfind("HalvoEngine.ParticleEmitter::", 0) == 0)
            emitter.insert(name.substr(std::strlen("HalvoEngine.ParticleEmitter::")));
        if (name.rfind("HalvoEngine.ParticleAnimator::", 0) == 0)
            animator.insert(name.substr(std::strlen("HalvoEngine.ParticleAnimator::")));
    }
    // Comparing sets ignores the table's order, and both a missing and an extra call fail.
    EXPECT_EQ(emitter, (std::set<std::string>{"Emit2", "INTERNAL_CALL_ClearParticles", "get_maxEmission",
                                              "get_minEmission", "set_emit"}));
    EXPECT_EQ(animator, (std::set<std::string>{"get_colorAnimation", "set_colorAnimation"}));
}
} // namespace
