#pragma once
// The C library heap behind the global new and delete ("IOS new_delete"). It keeps no statistics (the
// overview shows zeros); an ownership bitmap under its own mutex answers Contains for the start
// addresses of its live blocks, since the C library cannot be asked about foreign pointers safely.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/OwnershipBitmap.h"
#include "Runtime/Threads/Mutex.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;

    // Usable size of one of its own live blocks; 0 for any other pointer.
    size_t GetMallocSize(const void* ptr);

private:
    OwnershipBitmap m_Bitmap;
    Mutex m_Mutex;
};
