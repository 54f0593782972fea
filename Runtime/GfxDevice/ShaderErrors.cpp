/*
 * Fills, queries and prunes the ordered set of shader messages, in which warnings do not count as
 * errors.
 */
#include "Runtime/GfxDevice/ShaderErrors.h"

void ShaderErrors::Add(const std::string& message, int line, bool warning, bool keep)
{
    ShaderError error;
    error.message = message;
    error.line = line;
    error.warning = warning;
    error.keep = keep;
    // On a duplicate the first record stays with its own flags, so a repeat with keep set does not
    // make it survive ClearParseMessages.
    m_Errors.insert(error);
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& error : m_Errors)
        if (!error.warning)
            return true;
    return false;
}

void ShaderErrors::ClearParseMessages()
{
    for (ErrorSet::iterator it = m_Errors.begin(); it != m_Errors.end();)
    {
        if (!it->keep)
            it = m_Errors.erase(it);
        else
            ++it;
    }
}
