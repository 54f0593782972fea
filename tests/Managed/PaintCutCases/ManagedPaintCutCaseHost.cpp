// The case host of the texture painter and the paint, cut and serve game: the game scenes' host
// (tests/Managed/GameSceneCaseHost.h), whose materials are made from shader text (the painter's textures).

#include <gtest/gtest.h>

#include "tests/Managed/GameSceneCaseHost.h"

namespace
{
class ManagedPaintCutCaseHost : public GameSceneCaseHost
{
protected:
    void SetUp() override { SetUpGameScene("paintcut-cases"); }
    void TearDown() override { TearDownGameScene(); }
};
} // namespace

TEST_F(ManagedPaintCutCaseHost, RunFixtureClass)
{
    RunFixtureClassOfTheEnvironment();
}
