#pragma once
// Copying one object's persistent fields to or from a byte array through the binary transfers. Neither
// helper calls any post-load operation. Main thread or the loading thread, one object at a time.

#include <cstdint>

class Object;
template <class T> class dynamic_array;

// Empties data and writes object's fields into it. False, with "Error while writing serialized data.",
// when the writer fails or the written length differs from the array's size.
bool WriteObjectToVector(Object& object, dynamic_array<uint8_t>& data, uint32_t flags = 0);
// Reads object's fields from all of data. False when the data ran out (the cursor reports it) or the
// final position lies beyond the array's size ("Error while reading serialized data.").
bool ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& data, uint32_t flags = 0);
