/*
 * Collects descendants from one snapshot; the result vector is also the queue and the record of
 * ids already taken.
 */
#include "suite/processes/process_tree.h"

#include <algorithm>

namespace veltrane::app {

std::vector<uint32_t> ProcessTreeOf(uint32_t root, std::span<const ProcessNode> snapshot) {
    const auto find = [&](uint32_t id) {
        return std::find_if(snapshot.begin(), snapshot.end(), [id](const ProcessNode& n) { return n.id == id; });
    };
    std::vector<uint32_t> tree;
    if (root == 0 || find(root) == snapshot.end()) return tree;
    tree.push_back(root);
    // Breadth first; a process is taken once, so a cycle of ids cannot loop.
    for (size_t next = 0; next < tree.size(); ++next) {
        // Ids in the tree come from the snapshot, so find cannot miss.
        const ProcessNode& parent = *find(tree[next]);
        for (const ProcessNode& node : snapshot) {
            if (node.parentId != parent.id || node.id == parent.id || node.id == 0) continue;
            // If parent 40 was created at 500, a node naming 40 but created at 300 belongs to an
            // earlier process 40 and is skipped.
            if (parent.createdAt == 0 || node.createdAt == 0 || node.createdAt < parent.createdAt) continue;
            if (std::find(tree.begin(), tree.end(), node.id) == tree.end()) tree.push_back(node.id);
        }
    }
    return tree;
}

}  // namespace veltrane::app
