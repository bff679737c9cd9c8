#include "core/ordered_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv {
namespace {

// Large enough that lookups go through the hash index.
OrderedMap<int, std::string> numbered(int count) {
    OrderedMap<int, std::string> map;
    for (int i = 1; i <= count; ++i) map.insert_or_assign(i, std::to_string(i));
    return map;
}

TEST(OrderedMapTest, ErasingKeepsTheOrderAndEveryOtherKeyFound) {
    auto map = numbered(100);
    ASSERT_TRUE(map.erase(50));
    ASSERT_TRUE(map.erase(1));
    ASSERT_FALSE(map.erase(1));
    EXPECT_EQ(map.size(), 98u);
    EXPECT_EQ(map.keys().front(), 2);
    for (int i = 2; i <= 100; ++i) {
        if (i == 50) continue;
        ASSERT_NE(map.find(i), nullptr) << i;
        EXPECT_EQ(*map.find(i), std::to_string(i));
    }
    EXPECT_EQ(map.find(50), nullptr);
    // Down to the size that is searched without the index, and back up.
    for (int i = 2; i <= 90; ++i) map.erase(i);
    EXPECT_EQ(map.keys(), (std::vector<int>{91, 92, 93, 94, 95, 96, 97, 98, 99, 100}));
    for (int i = 200; i < 240; ++i) map.insert_or_assign(i, "x");
    EXPECT_NE(map.find(95), nullptr);
    EXPECT_NE(map.find(239), nullptr);
}

TEST(OrderedMapTest, ReorderFollowsTheKeysGivenAndKeepsTheRestBehind) {
    auto map = numbered(40);
    std::vector<int> wanted;
    for (int i = 40; i >= 3; --i) wanted.push_back(i);
    wanted.push_back(999);  // not in the map: passed over
    map.reorder(wanted);
    std::vector<int> expected(wanted.begin(), wanted.end() - 1);
    expected.push_back(1);
    expected.push_back(2);
    EXPECT_EQ(map.keys(), expected);
    EXPECT_EQ(*map.find(1), "1");
    EXPECT_EQ(*map.find(40), "40");
}

}  // namespace
}  // namespace zv
