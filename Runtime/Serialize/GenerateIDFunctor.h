#pragma once
// The hook a PPtrRemapTransfer hands every persistent pointer to. Implementations decide whether the
// pointer keeps its instance id; they are called on the thread that runs the transfer.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"

class GenerateIDFunctor
{
public:
    GenerateIDFunctor() = default;
    GenerateIDFunctor(const GenerateIDFunctor&) = delete;
    GenerateIDFunctor& operator=(const GenerateIDFunctor&) = delete;

    // The instance id to store for id, seen under the OR of the meta flags of the enclosing fields.
    virtual InstanceID MapInstanceID(InstanceID id, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};
