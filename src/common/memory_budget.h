// How much memory a program may count on, before it allocates: the least of
//
//   - the memory limit of its control group (cgroup v2 memory.max, or v1
//     memory.limit_in_bytes), and of every group above it: what a container
//     or a systemd unit allows before the kernel kills the program;
//   - the address-space limit (RLIMIT_AS, ulimit -v), less the address space
//     the program has already mapped (its code and libraries);
//   - the physical memory of the machine;
//
// less a margin of MEMORY_MARGIN for what the program allocates beyond what it
// counts (libraries' buffers, thread stacks). A program refuses work whose
// memory it works out to be beyond the budget, rather than being killed
// halfway through it (a cgroup's limit kills; allocations there never fail).
#ifndef VELMORA_MEMORY_BUDGET_H
#define VELMORA_MEMORY_BUDGET_H

#include <cstdint>
#include <string>

namespace velmora {

const std::uint64_t NO_MEMORY_LIMIT = UINT64_MAX;
const std::uint64_t MEMORY_MARGIN = std::uint64_t(16) << 20;

// The limits that apply to the program, each NO_MEMORY_LIMIT where there is none.
struct MEMORY_LIMITS {
   std::uint64_t cgroup = NO_MEMORY_LIMIT;
   std::uint64_t address_space = NO_MEMORY_LIMIT; // RLIMIT_AS
   std::uint64_t address_space_used = 0;          // mapped now (VmSize)
   std::uint64_t physical = NO_MEMORY_LIMIT;
};

// Reads the limits of the calling process. `root` is prefixed to the files
// read (/proc/self/cgroup, /proc/self/mountinfo, /proc/self/status and the
// cgroup files), for tests with a tree of their own; the address-space limit
// and the physical memory are the process's own only when root is "".
MEMORY_LIMITS read_memory_limits(const std::string &root = "");

// The least of the limits, less MEMORY_MARGIN (0 if nothing is left).
std::uint64_t memory_budget(const MEMORY_LIMITS &limits);

// A size as a user writes it: a whole number of bytes, or with a suffix K, M,
// G or T (powers of 1024, any case, optionally followed by "iB" or "B"):
// "512M", "2GiB", "1048576". Returns false for anything else, 0 included.
bool read_memory_size(const std::string &text, std::uint64_t *bytes);

// A size for messages, in the largest unit that keeps it at 1 or more, with
// one decimal: "512 bytes", "1.5 KiB", "3.0 GiB".
std::string memory_size_text(std::uint64_t bytes);

} // namespace velmora

#endif // VELMORA_MEMORY_BUDGET_H
