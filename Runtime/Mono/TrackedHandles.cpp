/*
 * Keeps one managed handle object per native record and stores the record's address inside the
 * handle. The table holds only weak GC handles, so a lookup confirms that the object is alive and
 * still points at the record before reusing it. A record must be released before its address can
 * serve another one, or the old handle would pass that test for the new record.
 */
#include "Runtime/Mono/TrackedHandles.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct Entry
{
    // A Mono GC handle, to be freed with mono_gchandle_free when its entry is replaced or
    // released.
    uint32_t weak;
};

std::unordered_map<const void*, Entry>& Table()
{
    static std::unordered_map<const void*, Entry> table;
    return table;
}

// The recordPointer field of the class's TrackedHandle base, or null when the class has none.
MonoClassField* RecordPointerField(MonoClass* klass)
{
    // Starts at the class itself, so TrackedHandle is accepted as well as its subclasses.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        if (std::strcmp(mono_class_get_name(current), "TrackedHandle") == 0 &&
            std::strcmp(mono_class_get_namespace(current), "HalvoEngine") == 0)
            return mono_class_get_field_from_name(current, "recordPointer");
    }
    return nullptr;
}

// The field sits in the object itself (offset from the runtime, header included); it holds no managed
// reference, so a plain store needs no barrier.
void SetRecordPointer(MonoObject* handle, const void* record)
{
    MonoClassField* field = RecordPointerField(mono_object_get_class(handle));
    if (field == nullptr)
        return;
    const void* value = record;
    std::memcpy(reinterpret_cast<char*>(handle) + mono_field_get_offset(field), &value, sizeof(value));
}

const void* GetRecordPointer(MonoObject* handle)
{
    MonoClassField* field = RecordPointerField(mono_object_get_class(handle));
    if (field == nullptr)
        return nullptr;
    const void* value = nullptr;
    std::memcpy(&value, reinterpret_cast<char*>(handle) + mono_field_get_offset(field), sizeof(value));
    return value;
}
} // namespace

// The class matters only when a handle has to be made: a live handle is returned whatever class is
// asked for.
MonoObject* GetTrackedHandle(const void* record, MonoClass* klass)
{
    if (record == nullptr || klass == nullptr || !IsMonoInitialized())
        return nullptr;
    auto& table = Table();
    auto found = table.find(record);
    if (found != table.end())
    {
        MonoObject* alive = mono_gchandle_get_target(found->second.weak);
        if (alive != nullptr && GetRecordPointer(alive) == record)
            return alive;
        // The target was collected or no longer points at the record. The weak handle is freed
        // before its entry goes, as the entry holds its only number.
        mono_gchandle_free(found->second.weak);
        table.erase(found);
    }
    // Checked before allocating, so an object that cannot store the record never enters the table.
    if (RecordPointerField(klass) == nullptr)
    {
        ErrorString(std::string("The class ") + mono_class_get_name(klass) + " is no TrackedHandle");
        return nullptr;
    }
    MonoObject* handle = mono_object_new(mono_domain_get(), klass);
    if (handle == nullptr)
        return nullptr;
    SetRecordPointer(handle, record);
    // With false the weak handle does not track resurrection: its target reads as null once the
    // collector finds the object unreachable, even if a finalizer is still to run.
    table[record] = Entry{mono_gchandle_new_weakref(handle, false)};
    return handle;
}

void ReleaseTrackedHandle(const void* record)
{
    auto& table = Table();
    auto found = table.find(record);
    if (found == table.end())
        return;
    // Once the runtime is down no Mono call may be made, so only the entry is dropped.
    if (IsMonoInitialized())
    {
        MonoObject* alive = mono_gchandle_get_target(found->second.weak);
        if (alive != nullptr)
            SetRecordPointer(alive, nullptr);
        mono_gchandle_free(found->second.weak);
    }
    table.erase(found);
}

size_t GetTrackedHandleCount()
{
    return Table().size();
}

void ClearTrackedHandles()
{
    Table().clear();
}
