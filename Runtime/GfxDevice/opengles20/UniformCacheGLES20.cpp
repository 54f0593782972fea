/*
 * Switches and drops the per-program records behind NeedsSend, moving the generation on each time
 * so that a figure a caller kept earlier no longer matches.
 */
#include "Runtime/GfxDevice/opengles20/UniformCacheGLES20.h"

UniformCacheGLES20::UniformCacheGLES20() : m_Current(nullptr), m_CurrentProgram(0), m_Generation(0) {}

UniformCacheGLES20::~UniformCacheGLES20() = default;

void UniformCacheGLES20::SetCurrentProgram(int program)
{
    ++m_Generation;
    m_CurrentProgram = program;
    if (program <= 0)
    {
        m_Current = nullptr;
        return;
    }
    // Creates an empty record when the program is new, so its first values are all sent.
    m_Current = &m_Programs[static_cast<unsigned>(program)];
}

void UniformCacheGLES20::ForgetProgram(unsigned program)
{
    if (program == 0)
        return;
    ++m_Generation;
    // If this was the current program, m_Current dangles until SetCurrentProgram points it at a
    // new record.
    m_Programs.erase(program);
    // Still current in GL, but nothing is known of it any more: start a fresh record.
    if (m_CurrentProgram == static_cast<int>(program))
        SetCurrentProgram(m_CurrentProgram);
}

void UniformCacheGLES20::ForgetAll()
{
    ++m_Generation;
    m_Programs.clear();
    m_Current = nullptr;
    m_CurrentProgram = 0;
}
