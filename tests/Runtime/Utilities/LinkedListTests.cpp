/*
 * Tests an intrusive, circular, doubly linked list whose head is itself an element, so an empty
 * list is a head linked to itself. Items carry their own ListNode, and linking a node takes it out
 * of the list it was in before. PushFront adds at next and walks run over prev, so the oldest
 * element is met first; Walk records that order and ExpectConsistent checks the links in both
 * directions. The tests go from single insertions and removals to whole-list operations, an update
 * pass that moves elements while they are being visited, and destruction of elements and heads.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Utilities/LinkedList.h"

namespace
{
struct Item
{
    // The node is given a pointer to its own Item, which is how Walk gets from a link back to the
    // value.
    explicit Item(int v) : value(v), node(this) {}
    int value;
    ListNode<Item> node;
};

// Walks from the back, as the engine does, so the oldest element comes first.
std::vector<int> Walk(const LinkedList& list)
{
    std::vector<int> values;
    // The walk ends when it is back at the head. The head is no ListNode of an Item, so it must
    // never reach the cast.
    for (const LinkedListElement* e = list.prev; e != &list; e = e->prev)
        values.push_back(static_cast<const ListNode<Item>*>(e)->GetData()->value);
    return values;
}

// Both directions agree and every link points back.
void ExpectConsistent(const LinkedList& list)
{
    ASSERT_NE(nullptr, list.next);
    ASSERT_NE(nullptr, list.prev);
    size_t forward = 0;
    for (const LinkedListElement* e = list.next; e != &list; e = e->next)
    {
        ASSERT_EQ(e, e->next->prev);
        ASSERT_EQ(e, e->prev->next);
        // Stops the walk when broken links form a ring that does not lead back to the head;
        // otherwise the test would never end.
        ASSERT_LT(++forward, 1000u);
    }
    EXPECT_EQ(forward, list.Size());
    EXPECT_EQ(list.empty(), list.next == &list && list.prev == &list);
}

TEST(LinkedList, WalksMeetTheOldestFirst)
{
    LinkedList list;
    EXPECT_EQ(0u, list.Size());
    EXPECT_TRUE(list.empty());
    Item a(1), b(2), c(3);
    list.PushFront(a.node);
    list.PushFront(b.node);
    list.PushFront(c.node);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Walk(list));
    // front() is the newest element and back() the oldest, the reverse of the order in which Walk
    // lists them.
    EXPECT_EQ(&c.node, list.front());
    EXPECT_EQ(&a.node, list.back());
    ExpectConsistent(list);
}

TEST(LinkedList, RemoveFromList)
{
    Item loose(0);
    // Removing an element that is in no list is allowed and changes nothing. An unlinked element
    // has a null prev.
    loose.node.RemoveFromList();
    EXPECT_FALSE(loose.node.IsInList());
    EXPECT_EQ(nullptr, loose.node.prev);

    LinkedList list;
    Item only(1);
    list.PushFront(only.node);
    EXPECT_TRUE(only.node.IsInList());
    only.node.RemoveFromList();
    EXPECT_FALSE(only.node.IsInList());
    EXPECT_EQ(nullptr, only.node.prev);
    EXPECT_TRUE(list.empty());
    ExpectConsistent(list);

    Item a(1), b(2), c(3);
    list.PushFront(a.node);
    list.PushFront(b.node);
    list.PushFront(c.node);
    b.node.RemoveFromList();
    EXPECT_EQ((std::vector<int>{1, 3}), Walk(list));
    ExpectConsistent(list);
}

TEST(LinkedList, PushFrontOfTheFrontOrAnotherListsElement)
{
    LinkedList first;
    LinkedList second;
    Item a(1), b(2), c(3);
    first.PushFront(a.node);
    first.PushFront(b.node);
    // The element is already at the front, so the place to insert at is next to itself. Linking it
    // without care would tie it to itself and cut off the rest.
    first.PushFront(b.node);
    EXPECT_EQ((std::vector<int>{1, 2}), Walk(first));
    ExpectConsistent(first);

    second.PushFront(c.node);
    // There is no explicit removal: PushFront takes the element out of the first list, which must
    // stay intact without it.
    second.PushFront(a.node);
    EXPECT_EQ((std::vector<int>{2}), Walk(first));
    EXPECT_EQ((std::vector<int>{3, 1}), Walk(second));
    ExpectConsistent(first);
    ExpectConsistent(second);
}

TEST(LinkedList, InsertAfter)
{
    LinkedList list;
    Item a(1), b(2), c(3);
    list.PushFront(a.node);
    // Inserting an element after itself has to leave the list as it is.
    LinkedList::InsertAfter(a.node, a.node);
    EXPECT_EQ((std::vector<int>{1}), Walk(list));
    EXPECT_EQ(&a.node, list.next);
    ExpectConsistent(list);

    LinkedList::InsertAfter(a.node, b.node); // toward the back: b is older in walk order
    EXPECT_EQ((std::vector<int>{2, 1}), Walk(list));
    // The place after the head is the front, so this equals PushFront and the element comes last
    // in a walk.
    LinkedList::InsertAfter(list, c.node);
    EXPECT_EQ((std::vector<int>{2, 1, 3}), Walk(list));
    // From the front the order was c, a, b. Taking c out and putting it after b gives a, b, c,
    // which Walk reads from the back as 3, 2, 1.
    LinkedList::InsertAfter(b.node, c.node); // moves within the list
    EXPECT_EQ((std::vector<int>{3, 2, 1}), Walk(list));
    ExpectConsistent(list);
}

TEST(LinkedList, SwapKeepsBothHeadsConsistent)
{
    Item a(1), b(2), c(3);
    struct Case
    {
        std::vector<Item*> left;
        std::vector<Item*> right;
    };
    // The empty lists matter most. An empty head points to itself, so exchanging the raw links
    // would leave one head pointing at the other. Neighbours of a filled head must also be made to
    // point to their new head.
    const Case cases[] = {
        {{}, {}}, {{&a}, {}}, {{}, {&a}}, {{&a, &b}, {}}, {{&a}, {&b, &c}},
    };
    for (const Case& testCase : cases)
    {
        LinkedList left;
        LinkedList right;
        std::vector<int> leftValues;
        std::vector<int> rightValues;
        for (Item* item : testCase.left)
        {
            left.PushFront(item->node);
            leftValues.push_back(item->value);
        }
        for (Item* item : testCase.right)
        {
            right.PushFront(item->node);
            rightValues.push_back(item->value);
        }
        left.Swap(right);
        EXPECT_EQ(rightValues, Walk(left));
        EXPECT_EQ(leftValues, Walk(right));
        ExpectConsistent(left);
        ExpectConsistent(right);
        left.Swap(right);
        EXPECT_EQ(leftValues, Walk(left));
        ExpectConsistent(left);
        ExpectConsistent(right);
        // The items are shared by the cases, so they are unlinked before the next one starts.
        left.Clear();
        right.Clear();
    }
}

TEST(LinkedList, MoveAllToFrontKeepsOrderAndClearUnlinks)
{
    LinkedList destination;
    LinkedList source;
    Item a(1), b(2), c(3), d(4);
    destination.PushFront(a.node);
    source.PushFront(b.node);
    source.PushFront(c.node);
    source.PushFront(d.node);
    // The moved elements keep their order and go in front of a, so a walk meets a first and then
    // 2, 3, 4.
    destination.MoveAllToFront(source);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), Walk(destination));
    EXPECT_TRUE(source.empty());
    ExpectConsistent(destination);
    ExpectConsistent(source);

    destination.Clear();
    EXPECT_TRUE(destination.empty());
    EXPECT_EQ(0u, destination.Size());
    // Clear has to unlink each element too, not just reset the head, or the items would still
    // point into the list.
    for (Item* item : {&a, &b, &c, &d})
    {
        EXPECT_FALSE(item->node.IsInList());
        EXPECT_EQ(nullptr, item->node.prev);
    }
}

TEST(LinkedList, UpdatePassKeepsTheLiveOrder)
{
    LinkedList live;
    Item a(1), b(2), c(3), late(4);
    live.PushFront(a.node);
    live.PushFront(b.node);
    live.PushFront(c.node);

    std::vector<int> called;
    LinkedList pass;
    // Swapping with an empty list moves all elements into pass and leaves live empty, ready to be
    // refilled in the same order.
    pass.Swap(live);
    while (!pass.empty())
    {
        ListNode<Item>& node = static_cast<ListNode<Item>&>(*pass.back());
        // The node goes back to live before its item is handled. That shrinks pass on each turn,
        // so the loop ends, and an item handled here is already in the live list.
        live.PushFront(node);
        called.push_back(node.GetData()->value);
        if (node.GetData() == &b)
        {
            live.PushFront(late.node); // added during the pass: joins the live list only
            c.node.RemoveFromList();   // removed before its turn: not called
        }
    }
    // c was still waiting in pass when b's turn removed it, so it is neither called nor live. The
    // late element is live but was never in pass, so its first call would come in the next pass.
    EXPECT_EQ((std::vector<int>{1, 2}), called);
    EXPECT_EQ((std::vector<int>{1, 2, 4}), Walk(live));
    ExpectConsistent(live);
    ExpectConsistent(pass);
}

TEST(LinkedList, DestroyedElementsAndHeadsUnlink)
{
    LinkedList list;
    Item a(1);
    list.PushFront(a.node);
    {
        // Leaving the scope destroys the item while it is still linked. Its node has to unlink
        // itself, or the list would keep a pointer to a dead object.
        Item temporary(2);
        list.PushFront(temporary.node);
    }
    EXPECT_EQ((std::vector<int>{1}), Walk(list));
    ExpectConsistent(list);

    Item b(3);
    {
        // The opposite order: the head dies before its element, which must end up in no list
        // instead of pointing to the old head.
        LinkedList shortLived;
        shortLived.PushFront(b.node);
    }
    EXPECT_FALSE(b.node.IsInList());
}
} // namespace
