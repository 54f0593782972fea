#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Managers are created through the class registry; their memory is booked to the registries' source.
Object* ProduceTagManager(MemoryLabel label, ObjectCreationMode)
{
    void* storage = AllocateAlignedWithLabel(sizeof(TagManager), alignof(TagManager), label,
                                             kAllocateOptionNone, "Runtime/BaseClasses/Tags", 189);
    return new (storage) TagManager(label);
}
} // namespace

int TagManager::GetClassID() const
{
    return CLASS_TagManager;
}

void TagManager::ClearStaging()
{
    std::vector<std::string>().swap(m_Tags);
    for (int i = 0; i < kNumLayers; ++i)
        std::string().swap(m_Layers[i]);
}

void TagManager::TransferWrite(BinaryWriteTransfer& transfer)
{
    ClearStaging();
    GetTagNamesInRange(kFirstUserTag, kLastUserTag, m_Tags);
    // The list always ends with an empty entry.
    if (m_Tags.empty() || !m_Tags.back().empty())
        m_Tags.push_back(std::string());
    for (int i = 0; i < kNumLayers; ++i)
        m_Layers[i] = LayerToName(static_cast<uint32_t>(i));
    Transfer(transfer);
    ClearStaging();
}

void TagManager::TransferRead(BinaryReadTransfer& transfer)
{
    ClearStaging();
    Transfer(transfer);
    // Settings cut short would replace the project's tags with a partial list: keep what is there.
    if (transfer.GetCache().IsEndOfData())
    {
        ClearStaging();
        return;
    }
    RegisterDefaultTagsAndLayers();
    // Numbers past kMaxTag could not be stored on a game object: the rest of the list is refused at once.
    const size_t usable = static_cast<size_t>(kMaxTag - kFirstUserTag + 1);
    const size_t registered = m_Tags.size() < usable ? m_Tags.size() : usable;
    for (size_t i = 0; i < registered; ++i)
        RegisterTag(static_cast<uint32_t>(kFirstUserTag + i), m_Tags[i]);
    if (registered < m_Tags.size())
        LogMessageString(
            FormatString("The tag manager lists %zu tags; the %zu past tag number %d are ignored.",
                         m_Tags.size(), m_Tags.size() - registered, static_cast<int>(kMaxTag)),
            0, "Runtime/BaseClasses/Tags", __LINE__, kLogModeError, GetInstanceID());
    // The names read for the built-in layers are dropped: the built-in names always win.
    for (int i = kFirstUserLayer; i < kNumLayers; ++i)
        RegisterLayer(static_cast<uint32_t>(i), m_Layers[i]);
    ClearStaging();
}

void TagManager::TransferRemapPPtrs(PPtrRemapTransfer&) {}

void TagManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_TagManager()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_TagManager, CLASS_GlobalGameManager, "TagManager",
                          static_cast<int>(sizeof(TagManager)), &ProduceTagManager, false);
}
