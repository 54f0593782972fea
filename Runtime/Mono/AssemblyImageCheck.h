#pragma once
// A structural check of an assembly file before the runtime reads it. The runtime trusts the file's
// headers, metadata tables and heaps and reads past the bytes it was given when they are damaged; these
// checks make sure every header, stream, table row, heap index and method body it will decode lies
// inside the bytes. Assembly files are outside input: a file that fails is refused, never loaded.
//
// Pure byte checks, no runtime calls; any thread.

#include <cstddef>
#include <string>

// True when the bytes are a PE image with CLI metadata whose every part lies inside them. On false,
// *reason (when given) says what failed first.
bool IsWellFormedAssemblyImage(const void* data, size_t size, std::string* reason = nullptr);
