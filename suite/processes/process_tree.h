// Which processes descend from one process, told from one snapshot of the
// running processes. A parent id alone is not proof: the system reuses ids,
// so a process whose recorded parent id now belongs to a process created
// after it is an orphan of an earlier process, not a child of the new one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace veltrane::app {

struct ProcessNode {
    uint32_t id = 0;
    uint32_t parentId = 0;
    uint64_t createdAt = 0;  // creation time in 100 ns units; 0 when it could not be read
};

// The root and every process below it, the root first, then by depth. A
// child counts only when both creation times are known and the child was
// created no earlier than its parent (an unknown time proves nothing, and
// ending a process is not undone). Empty when the root is not in the snapshot.
std::vector<uint32_t> ProcessTreeOf(uint32_t root, std::span<const ProcessNode> snapshot);

}  // namespace veltrane::app
