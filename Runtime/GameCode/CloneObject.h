#pragma once
// Deep copies of engine objects at run time (the scripts' instantiate). A game object, or any component
// of one, is copied with its whole game object: every component and, recursively, every child game
// object; any other object is copied alone. Each source object is written to memory with its own
// transfer and read back into a fresh object of its class (transfer flag 0x4000, so the hierarchy links
// are not copied but rebuilt here); references to objects of the copied set are then redirected to
// their copies, references to anything else keep naming the source objects. The copy's name gets
// "(Clone)" and the copies are woken like freshly loaded objects (post-load mode 4).
//
// Threading: main thread only. Returned pointers are valid until the clone is destroyed.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"

class Vector3f;
class Quaternionf;

// Source instance id to clone instance id, sorted by source id with unique keys, in "SerializationTemp".
class TempRemapTable
{
public:
    struct Pair
    {
        InstanceID source;
        InstanceID clone;
    };

    TempRemapTable();

    // False, with nothing changed, when the source id is already entered.
    bool Insert(InstanceID source, InstanceID clone);
    // The clone id, or 0 when the source id is not entered.
    InstanceID Find(InstanceID source) const;
    bool Contains(InstanceID source) const;
    size_t size() const { return m_Pairs.size(); }
    const Pair& operator[](size_t index) const { return m_Pairs[index]; }
    const Pair* begin() const { return m_Pairs.begin(); }
    const Pair* end() const { return m_Pairs.end(); }

private:
    const Pair* LowerBound(InstanceID source) const;

    dynamic_array<Pair> m_Pairs;
};

// The copy of source with its state copied and its references remapped, its name unchanged and not yet
// woken; null when nothing was copied. The table receives every copied object.
Object* CloneObjectImpl(Object& source, TempRemapTable& table);

// Null for a null source or when nothing was copied.
Object* CloneObject(Object* source);
// As CloneObject; the copy's transform (when it has one) is placed at the world position and rotation.
Object* CloneObjectAt(Object* source, const Vector3f& position, const Quaternionf& rotation);
