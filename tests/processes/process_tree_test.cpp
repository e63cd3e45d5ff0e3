// Which processes descend from one: parent ids checked against creation times.
#include "suite/processes/process_tree.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrane::app {
namespace {

TEST(ProcessTree, TakesDescendantsCreatedAfterTheirParentsOnly) {
    const std::vector<ProcessNode> snapshot = {
        {4, 0, 10},     // the desktop
        {100, 4, 50},   // the chosen process
        {101, 100, 60}, // its child
        {102, 101, 70}, // its grandchild
        {103, 4, 55},   // a sibling: same parent, not below the chosen one
        {104, 100, 40}, // claims the chosen id as parent but is older: an orphan of an earlier process 100
        {105, 104, 80}, // below the orphan, so not in the tree either
        {106, 100, 0},  // creation time unknown: proves nothing
    };
    struct Case {
        uint32_t root;
        std::vector<uint32_t> tree;
    } cases[] = {
        {100, {100, 101, 102}},
        {102, {102}},
        {999, {}},  // gone
        {0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ProcessTreeOf(c.root, snapshot), c.tree) << c.root;
}

TEST(ProcessTree, SurvivesAParentCycle) {
    const std::vector<ProcessNode> snapshot = {{1, 2, 10}, {2, 1, 10}, {3, 3, 10}};
    EXPECT_EQ(ProcessTreeOf(1, snapshot), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(ProcessTreeOf(3, snapshot), (std::vector<uint32_t>{3}));
}

}  // namespace
}  // namespace veltrane::app
