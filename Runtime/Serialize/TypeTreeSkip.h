#pragma once
// Moving a read past a field whose stored form a type tree describes, for fields whose values the reader
// has nowhere to put: the fields after it then read from their own bytes. One thread, like the read.

class BinaryReadTransfer;
class TypeTree;

// Advances the read past the data node describes: a fixed-size node (nothing inside it aligns) by its
// byte size, an array by its stored count of elements, any other node child by child, each followed by
// its alignment. Counts are bounded by the bytes left. False once the data ran out (the cursor has
// reported it).
bool SkipByTypeTree(BinaryReadTransfer& transfer, const TypeTree& node);
