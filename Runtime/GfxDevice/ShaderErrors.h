#pragma once
// The ordered messages gathered while a shader is parsed and built. The shader-language code and the
// graphics device (program creation) both write to one list; records are ordered by line, then by
// message, and a record equal in both is kept once.

#include <set>
#include <string>

struct ShaderError
{
    std::string message;
    std::string detail;
    int line; // 0 or -1: no particular line
    bool warning;
    bool keep; // survives ClearParseMessages

    bool operator<(const ShaderError& other) const
    {
        if (line != other.line)
            return line < other.line;
        return message < other.message;
    }
};

class ShaderErrors
{
public:
    typedef std::set<ShaderError> ErrorSet;

    // Inserts a record with an empty detail unless one with the same line and message is there.
    void Add(const std::string& message, int line, bool warning, bool keep = false);
    bool HasErrors() const;
    // Removes every record whose keep flag is clear.
    void ClearParseMessages();
    void Clear() { m_Errors.clear(); }

    const ErrorSet& GetErrors() const { return m_Errors; }
    size_t GetCount() const { return m_Errors.size(); }

private:
    ErrorSet m_Errors;
};
