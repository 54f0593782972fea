#pragma once
// The render loops' sort of small records: quicksort with a median-of-three pivot down to runs of 16,
// heap sort past a depth of twice the base-2 logarithm of the count, then one insertion sort over the
// whole range. Not stable: records equal in every key have no defined order.

#include <algorithm>
#include <cstddef>
#include <utility>

namespace introsort_detail
{
const ptrdiff_t kInsertionRun = 16;

// Puts the median of a, b and c at result.
template <class T, class Less> void MoveMedianToFirst(T* result, T* a, T* b, T* c, Less& less)
{
    if (less(*a, *b))
    {
        if (less(*b, *c))
            std::swap(*result, *b);
        else if (less(*a, *c))
            std::swap(*result, *c);
        else
            std::swap(*result, *a);
    }
    else if (less(*a, *c))
        std::swap(*result, *a);
    else if (less(*b, *c))
        std::swap(*result, *c);
    else
        std::swap(*result, *b);
}

// Partitions [first, last) around *pivot, which lies before first; both scans stop at an element the
// median choice left on their way.
template <class T, class Less> T* Partition(T* first, T* last, T* pivot, Less& less)
{
    for (;;)
    {
        while (less(*first, *pivot))
            ++first;
        --last;
        while (less(*pivot, *last))
            --last;
        if (!(first < last))
            return first;
        std::swap(*first, *last);
        ++first;
    }
}

template <class T, class Less> void SortLoop(T* first, T* last, int depthLimit, Less& less)
{
    while (last - first > kInsertionRun)
    {
        if (depthLimit == 0)
        {
            std::make_heap(first, last, less);
            std::sort_heap(first, last, less);
            return;
        }
        --depthLimit;
        MoveMedianToFirst(first, first + 1, first + (last - first) / 2, last - 1, less);
        T* cut = Partition(first + 1, last, first, less);
        SortLoop(cut, last, depthLimit, less);
        last = cut;
    }
}

template <class T, class Less> void InsertionSort(T* first, T* last, Less& less)
{
    for (T* i = first + 1; i < last; ++i)
    {
        T value = *i;
        T* j = i;
        while (j > first && less(value, *(j - 1)))
        {
            *j = *(j - 1);
            --j;
        }
        *j = value;
    }
}
} // namespace introsort_detail

template <class T, class Less> void IntroSort(T* first, T* last, Less less)
{
    const ptrdiff_t count = last - first;
    if (count < 2)
        return;
    int log2 = 0;
    for (ptrdiff_t n = count; n > 1; n >>= 1)
        ++log2;
    introsort_detail::SortLoop(first, last, 2 * log2, less);
    introsort_detail::InsertionSort(first, last, less);
}
