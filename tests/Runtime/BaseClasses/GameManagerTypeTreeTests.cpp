/*
 * Checks what generating a type tree writes into the root node for managers on different bases,
 * and that whatever the tree held before is discarded.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/Runtime/BaseClasses/ManagerTestClasses.h"

namespace
{
class GameManagerTypeTreeTest : public ManagerTableTest
{
};
} // namespace

TEST_F(GameManagerTypeTreeTest, ManagerBasesNameTheirRootNodes)
{
    TestTimeManager global(kMemBaseObject);
    TestRenderSettings level(kMemBaseObject);
    struct Case
    {
        Object* object;
        const char* type;
    };
    // The level manager's root is expected to carry the type GameManager, not LevelGameManager.
    const Case cases[] = {{&global, "GlobalGameManager"}, {&level, "GameManager"}};
    for (const Case& c : cases)
    {
        TypeTree tree;
        // The old name and child are planted so that the checks fail if generation adds to a used
        // tree instead of resetting it.
        tree.m_Name = "stale";
        tree.m_Children.emplace_back();
        GenerateTypeTree(*c.object, tree);
        EXPECT_EQ(tree.m_Name, "Base") << c.type;
        EXPECT_EQ(tree.m_Type, c.type);
        EXPECT_EQ(tree.m_ByteSize, 0) << c.type;
        EXPECT_EQ(tree.m_Index, 0) << c.type;
        EXPECT_EQ(tree.m_ByteOffset, 0) << c.type;
        EXPECT_TRUE(tree.m_Children.empty()) << c.type;
    }
    // The common base itself adds nothing: the tree stays a fresh node.
    GameManager base(kMemBaseObject);
    TypeTree tree;
    tree.m_Name = "stale";
    GenerateTypeTree(base, tree);
    EXPECT_TRUE(tree.m_Name.empty());
    EXPECT_TRUE(tree.m_Type.empty());
    // A fresh node has index -1, while the named roots above got 0.
    EXPECT_EQ(tree.m_Index, -1);
}
