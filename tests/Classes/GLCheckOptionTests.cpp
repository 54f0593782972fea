// How the player is asked for the GL check mode: the option, or HALVO_GL_CHECK set to anything but empty
// or "0"; the environment can add the mode, never take away the option.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/PlayerMain.h"

namespace
{
// Sets HALVO_GL_CHECK for one scope (null: unset) and puts the old value back after it.
class ScopedGLCheckVariable
{
public:
    explicit ScopedGLCheckVariable(const char* value)
    {
        const char* old = std::getenv("HALVO_GL_CHECK");
        m_Had = old != nullptr;
        if (m_Had)
            m_Old = old;
        if (value != nullptr)
            setenv("HALVO_GL_CHECK", value, 1);
        else
            unsetenv("HALVO_GL_CHECK");
    }
    ~ScopedGLCheckVariable()
    {
        if (m_Had)
            setenv("HALVO_GL_CHECK", m_Old.c_str(), 1);
        else
            unsetenv("HALVO_GL_CHECK");
    }

private:
    bool m_Had = false;
    std::string m_Old;
};

TEST(GLCheckOptionTest, TheOptionOrTheEnvironmentTurnsTheModeOn)
{
    struct Case
    {
        const char* variable; // null: unset
        bool variableAsks;
        bool option;
    };
    const Case cases[] = {
        {nullptr, false, false}, {"", false, false},  {"0", false, false},    {"1", true, false},
        {"yes", true, false},    {"00", true, false}, {nullptr, false, true}, {"0", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.variable != nullptr ? c.variable : "(unset)") +
                     (c.option ? " with --gl-check" : ""));
        EXPECT_EQ(IsGLCheckRequestedByEnvironment(c.variable), c.variableAsks);
        ScopedGLCheckVariable variable(c.variable);
        std::vector<std::string> words = {"HalvoPlayer", "--data", "/tmp/Data"};
        if (c.option)
            words.push_back("--gl-check");
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        PlayerOptions options;
        ASSERT_TRUE(ParsePlayerOptions(static_cast<int>(argv.size()), argv.data(), options));
        EXPECT_EQ(options.glCheck, c.variableAsks || c.option);
    }
}
} // namespace
