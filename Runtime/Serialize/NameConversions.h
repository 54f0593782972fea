#pragma once
// The start-up registries of renamed types and fields that readers of older data may accept. Names are
// held by pointer and must be string literals (or live for the whole run). Filled on the main thread
// during start-up and only read afterwards; not locked.

#include <cstring>
#include <map>
#include <set>
#include <utility>

struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// (class name, new field name): class name compared first.
struct ClassFieldLess
{
    bool operator()(const std::pair<const char*, const char*>& a,
                    const std::pair<const char*, const char*>& b) const
    {
        const int byClass = std::strcmp(a.first, b.first);
        if (byClass != 0)
            return byClass < 0;
        return std::strcmp(a.second, b.second) < 0;
    }
};

// Old type name to a newer one; one old name may have several.
typedef std::multimap<const char*, const char*, CStringLess> TypeNameConversionMap;
// (class name, new field name) to the old field names it may be read from.
typedef std::map<std::pair<const char*, const char*>, std::set<const char*, CStringLess>, ClassFieldLess>
    AllowNameConversionMap;

// Adds one pair; a pair already present is not added again. Null names are refused (logged).
void RegisterAllowTypeNameConversion(const char* oldTypeName, const char* newTypeName);
// Adds oldName to the names newName of className may be read from. Null names are refused (logged).
void RegisterAllowNameConversion(const char* className, const char* oldName, const char* newName);
// The engine's own type renames, registered when the persistent manager is constructed.
void RegisterDefaultTypeNameConversions();

const TypeNameConversionMap& GetAllowedTypeNameConversions();
const AllowNameConversionMap& GetAllowedNameConversions();
bool IsAllowedTypeNameConversion(const char* oldTypeName, const char* newTypeName);
bool IsAllowedNameConversion(const char* className, const char* oldName, const char* newName);
