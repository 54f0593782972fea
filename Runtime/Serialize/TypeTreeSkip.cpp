/*
 * Moves a read past stored data by walking the type tree that describes it, without building
 * values. SkipByTypeTree handles one node and calls itself for children; SkipElements reads an
 * array's count, then jumps the whole run or calls back per element. Both share the transfer's
 * cursor, and a false result stops the whole walk.
 */
#include "Runtime/Serialize/TypeTreeSkip.h"

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// The node's own align flag is not looked at here, so a caller must deal with padding after the
// value.
bool IsFixedSize(const TypeTree& node)
{
    return !node.m_IsArray && node.m_ByteSize >= 0 &&
           (node.m_MetaFlag & TypeTree::kAnyChildUsesAlignBytesFlag) == 0;
}

// The fewest bytes one value of the node takes, which bounds a stored count of them.
size_t MinimumStoredSize(const TypeTree& node)
{
    // An array may be empty, so only its 4-byte count is certain.
    if (node.m_IsArray)
        return sizeof(int32_t);
    if (IsFixedSize(node) || node.m_Children.empty())
        return node.m_ByteSize > 0 ? static_cast<size_t>(node.m_ByteSize) : 0;
    size_t total = 0;
    for (const TypeTree& child : node.m_Children)
        total += MinimumStoredSize(child);
    return total;
}

bool SkipBytes(CacheWrapReader& cache, size_t count)
{
    if (count == 0)
        return true;
    if (!cache.CheckBounds(cache.GetPosition(), count))
        return false;
    cache.Skip(count);
    return true;
}

bool SkipElements(BinaryReadTransfer& transfer, const TypeTree& array)
{
    // "size", then the one element node.
    if (array.m_Children.size() < 2)
        return true;
    const TypeTree& element = array.m_Children.back();
    const size_t minimum = MinimumStoredSize(element);
    // A zero-size element still counts as a byte, so a damaged count never loops past the data.
    const size_t count = transfer.ReadCount(minimum != 0 ? minimum : 1);
    if (transfer.GetCache().IsEndOfData())
        return false;
    // Padding after each element depends on the position, so only elements without it are jumped
    // together: 3 elements of 12 bytes become one skip of 36.
    if (IsFixedSize(element) && (element.m_MetaFlag & TypeTree::kAlignBytesFlag) == 0)
        return SkipBytes(transfer.GetCache(), count * static_cast<size_t>(element.m_ByteSize));
    for (size_t i = 0; i < count; ++i)
        if (!SkipByTypeTree(transfer, element))
            return false;
    return true;
}
} // namespace

bool SkipByTypeTree(BinaryReadTransfer& transfer, const TypeTree& node)
{
    CacheWrapReader& cache = transfer.GetCache();
    if (cache.IsEndOfData())
        return false;
    bool skipped = true;
    if (node.m_IsArray)
        skipped = SkipElements(transfer, node);
    else if (IsFixedSize(node) || node.m_Children.empty())
        skipped = SkipBytes(cache, node.m_ByteSize > 0 ? static_cast<size_t>(node.m_ByteSize) : 0);
    else
    {
        for (const TypeTree& child : node.m_Children)
        {
            skipped = SkipByTypeTree(transfer, child);
            if (!skipped)
                break;
        }
    }
    if (!skipped)
        return false;
    // Padding comes after the node's whole content, so this waits until children or elements are
    // passed.
    if ((node.m_MetaFlag & TypeTree::kAlignBytesFlag) != 0)
        cache.Align();
    return !cache.IsEndOfData();
}
