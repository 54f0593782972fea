#pragma once
// A structural check of an assembly file before the runtime reads it. The runtime trusts the file's
// headers, metadata tables and heaps and reads past the bytes it was given when they are damaged; these
// checks make sure every header, stream, table row, heap index and method body it will decode lies
// inside the bytes. The runtime's compiler trusts method bodies as much: every instruction must decode,
// lie inside its body, name existing rows of the tables its opcode allows, and branch only to the start
// of an instruction of the same body, as every exception clause must cover whole instructions. The class
// loader trusts signatures likewise: every field, method, member reference, local, type, property and
// method-instance signature must decode to types that name existing rows.
// Assembly files are outside input: a file that fails is refused, never loaded.
//
// Pure byte checks, no runtime calls; any thread.

#include <cstddef>
#include <string>
#include <vector>

// True when the bytes are a PE image with CLI metadata whose every part lies inside them. On false,
// *reason (when given) says what failed first.
bool IsWellFormedAssemblyImage(const void* data, size_t size, std::string* reason = nullptr);

// Where a method's instructions lie in the file.
struct AssemblyMethodCode
{
    size_t offset;
    size_t size;
    // 1 for a tiny header, 12 for a fat one (which sits right before the instructions).
    size_t headerSize;
    // Exception clauses follow the instructions, at the next 4-byte boundary of the section.
    bool hasClauses;
};

// The instructions of every method with a body, in method-table order; false (with *reason) when the
// image is not well-formed.
bool ListAssemblyMethodCode(const void* data, size_t size, std::vector<AssemblyMethodCode>& methods,
                            std::string* reason = nullptr);

// Where each field's signature starts in the file (the byte after its length), in field-table order; false
// (with *reason) when the image is not well-formed.
bool ListAssemblyFieldSignatures(const void* data, size_t size, std::vector<size_t>& offsets,
                                 std::string* reason = nullptr);
