#include "Runtime/Serialize/PPtrRemapTransfer.h"

PPtrRemapTransfer::PPtrRemapTransfer(GenerateIDFunctor& functor, uint32_t flags, bool writeBack)
    : m_Functor(functor), m_MetaFlags(kMemSerializationTemp), m_CurrentMetaFlags(0), m_Flags(flags),
      m_WriteBack(writeBack)
{
    m_MetaFlags.reserve(4);
    m_MetaFlags.push_back(0);
}

void PPtrRemapTransfer::PushMetaFlag(uint32_t flags)
{
    m_CurrentMetaFlags = flags | m_MetaFlags.back();
    m_MetaFlags.push_back(m_CurrentMetaFlags);
}

void PPtrRemapTransfer::PopMetaFlag()
{
    // The bottom entry is never removed, so unbalanced pops cannot run off the stack.
    if (m_MetaFlags.size() > 1)
        m_MetaFlags.pop_back();
    m_CurrentMetaFlags = m_MetaFlags.back();
}
