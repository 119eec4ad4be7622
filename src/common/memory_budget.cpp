// The cgroup limits are found the way the kernel lays them out: the process's
// groups in /proc/self/cgroup, where their hierarchies are mounted in
// /proc/self/mountinfo, and each group's limit and usage in files of its
// folder there, from the process's own group up to the top of what is
// mounted.

#include "common/memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace velmora {

namespace {

// Above this a v1 limit means none (it reports 2^63 less a page).
const std::uint64_t UNLIMITED_FROM = std::uint64_t(1) << 62;

std::vector<std::string> lines_of(const std::string &path)
{
   std::vector<std::string> lines;
   std::ifstream in(path);
   for (std::string line; std::getline(in, line);)
      lines.push_back(line);
   return lines;
}

// A limit file's number ("max" or a huge number: none).
std::uint64_t limit_in(const std::string &path)
{
   std::ifstream in(path);
   std::string word;
   if (!(in >> word) || word.empty() || !std::isdigit(static_cast<unsigned char>(word[0])))
      return NO_MEMORY_LIMIT;
   const std::uint64_t value = std::strtoull(word.c_str(), nullptr, 10);
   return value >= UNLIMITED_FROM ? NO_MEMORY_LIMIT : value;
}

std::vector<std::string> words_of(const std::string &line)
{
   std::istringstream in(line);
   std::vector<std::string> words;
   for (std::string w; in >> w;)
      words.push_back(w);
   return words;
}

// mountinfo writes spaces and a few other bytes as octal escapes (\040).
std::string unescaped(const std::string &text)
{
   std::string out;
   for (std::size_t i = 0; i < text.size(); i++) {
      const std::string digits = text.substr(i + 1, 3);
      if (text[i] == '\\' && digits.size() == 3 &&
          digits.find_first_not_of("01234567") == std::string::npos) {
         out += char(std::strtol(digits.c_str(), nullptr, 8));
         i += 3;
      } else {
         out += text[i];
      }
   }
   return out;
}

bool has_option(const std::string &options, const std::string &option)
{
   std::istringstream in(options);
   for (std::string o; std::getline(in, o, ',');)
      if (o == option)
         return true;
   return false;
}

// What the cgroups allow: the least limit, and the least room left below a
// limit (each NO_MEMORY_LIMIT where no group has one).
struct CGROUP_MEMORY {
   std::uint64_t limit = NO_MEMORY_LIMIT, room = NO_MEMORY_LIMIT;
};

// A mounted cgroup hierarchy: where it is mounted, and which group is its top.
struct HIERARCHY {
   std::string mount_point, mount_root;
};

// The mounted hierarchy of cgroup v2 (memory_controller empty) or of the v1
// memory controller, if any.
bool find_hierarchy(const std::string &root, bool v2, HIERARCHY *found)
{
   for (const std::string &line : lines_of(root + "/proc/self/mountinfo")) {
      const std::vector<std::string> w = words_of(line);
      const auto dash = std::find(w.begin(), w.end(), "-");
      if (w.size() < 5 || dash == w.end() || w.end() - dash < 4)
         continue;
      const std::string &type = dash[1], &options = dash[3];
      if (v2 ? type == "cgroup2" : type == "cgroup" && has_option(options, "memory")) {
         *found = {unescaped(w[4]), unescaped(w[3])};
         return true;
      }
   }
   return false;
}

// What one hierarchy's files say of a group: the files whose least is its
// limit, the one with what it holds, and memory.stat's field of page cache
// the kernel would reclaim before it reached the limit.
struct CGROUP_FILES {
   std::vector<const char *> limits;
   const char *usage, *reclaimable;
};
const CGROUP_FILES V1_FILES = {{"memory.limit_in_bytes"}, "memory.usage_in_bytes", "total_inactive_file"};
// Above memory.high the kernel throttles the group and reclaims hard: a
// program cannot count on memory beyond it either.
const CGROUP_FILES V2_FILES = {{"memory.max", "memory.high"}, "memory.current", "inactive_file"};

// A file's first number (0 if there is none).
std::uint64_t number_in(const std::string &path)
{
   std::ifstream in(path);
   std::uint64_t value = 0;
   return in >> value ? value : 0;
}

// A "name value" line of a memory.stat file (0 if there is none).
std::uint64_t stat_field(const std::string &path, const std::string &name)
{
   for (const std::string &line : lines_of(path)) {
      const std::vector<std::string> w = words_of(line);
      if (w.size() == 2 && w[0] == name)
         return std::strtoull(w[1].c_str(), nullptr, 10);
   }
   return 0;
}

// A group's limit, and the room left below it: what the group holds, less
// the page cache the kernel can take back (as container tools count it).
CGROUP_MEMORY group_memory(const std::string &folder, const CGROUP_FILES &files)
{
   CGROUP_MEMORY m;
   for (const char *file : files.limits)
      m.limit = std::min(m.limit, limit_in(folder + "/" + file));
   if (m.limit == NO_MEMORY_LIMIT)
      return m;
   const std::uint64_t usage = number_in(folder + "/" + files.usage);
   const std::uint64_t reclaimable = stat_field(folder + "/memory.stat", files.reclaimable);
   const std::uint64_t held = usage > reclaimable ? usage - reclaimable : 0;
   m.room = m.limit > held ? m.limit - held : 0;
   return m;
}

void take_least(CGROUP_MEMORY *least, const CGROUP_MEMORY &m)
{
   least->limit = std::min(least->limit, m.limit);
   least->room = std::min(least->room, m.room);
}

// The least limit and room from the group's folder up to the mounted top.
CGROUP_MEMORY least_up_from(const std::string &root, const HIERARCHY &h, std::string group,
                            const CGROUP_FILES &files)
{
   if (h.mount_root != "/" && group.compare(0, h.mount_root.size(), h.mount_root) == 0)
      group = group.substr(h.mount_root.size()); // a group inside the mounted part
   CGROUP_MEMORY least;
   for (;;) {
      take_least(&least, group_memory(root + h.mount_point + group, files));
      const std::string::size_type slash = group.rfind('/');
      if (group.empty() || slash == std::string::npos)
         return least;
      group = group.substr(0, slash);
   }
}

CGROUP_MEMORY cgroup_memory(const std::string &root)
{
   CGROUP_MEMORY least;
   for (const std::string &line : lines_of(root + "/proc/self/cgroup")) {
      const std::string::size_type first = line.find(':'), second = line.find(':', first + 1);
      if (first == std::string::npos || second == std::string::npos)
         continue;
      const std::string controllers = line.substr(first + 1, second - first - 1);
      std::string group = line.substr(second + 1);
      if (group == "/")
         group.clear();
      const bool v2 = line.compare(0, first, "0") == 0 && controllers.empty();
      if (!v2 && !has_option(controllers, "memory"))
         continue;
      HIERARCHY h;
      if (find_hierarchy(root, v2, &h))
         take_least(&least, least_up_from(root, h, group, v2 ? V2_FILES : V1_FILES));
   }
   return least;
}

// A "Name:   123 kB" line of /proc's status or meminfo files, in bytes;
// `none` where there is no such line.
std::uint64_t kilobytes_field(const std::string &path, const std::string &name, std::uint64_t none = 0)
{
   for (const std::string &line : lines_of(path))
      if (line.compare(0, name.size() + 1, name + ":") == 0)
         return std::strtoull(line.c_str() + name.size() + 1, nullptr, 10) * 1024;
   return none;
}

} // namespace

MEMORY_LIMITS read_memory_limits(const std::string &root)
{
   MEMORY_LIMITS limits;
   const CGROUP_MEMORY cgroups = cgroup_memory(root);
   limits.cgroup = cgroups.limit;
   limits.cgroup_room = cgroups.room;
   limits.address_space_used = kilobytes_field(root + "/proc/self/status", "VmSize");
   const std::string meminfo = root + "/proc/meminfo";
   limits.physical = kilobytes_field(meminfo, "MemTotal", NO_MEMORY_LIMIT);
   limits.available = kilobytes_field(meminfo, "MemAvailable", NO_MEMORY_LIMIT); // since Linux 3.14
   rlimit r;
   if (root.empty() && getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
      limits.address_space = r.rlim_cur;
   return limits;
}

std::uint64_t memory_budget(const MEMORY_LIMITS &limits)
{
   std::uint64_t least = std::min({limits.cgroup, limits.cgroup_room, limits.physical, limits.available});
   if (limits.address_space != NO_MEMORY_LIMIT)
      least = std::min(least, limits.address_space > limits.address_space_used
                                 ? limits.address_space - limits.address_space_used
                                 : 0);
   return least > MEMORY_MARGIN ? least - MEMORY_MARGIN : 0;
}

bool read_memory_size(const std::string &text, std::uint64_t *bytes)
{
   std::size_t digits = 0;
   while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
      digits++;
   if (digits == 0 || digits > 15)
      return false;
   std::string unit = text.substr(digits);
   for (char &c : unit)
      c = char(std::toupper(static_cast<unsigned char>(c)));
   const char *const UNITS = "KMGT";
   int shift = 0;
   if (!unit.empty()) {
      const char *u = std::strchr(UNITS, unit[0]);
      if (!u || !(unit.size() == 1 || unit.substr(1) == "B" || unit.substr(1) == "IB"))
         return false;
      shift = 10 * int(u - UNITS + 1);
   }
   const std::uint64_t value = std::strtoull(text.substr(0, digits).c_str(), nullptr, 10);
   if (value == 0 || value > (UINT64_MAX >> shift))
      return false;
   *bytes = value << shift;
   return true;
}

std::string memory_size_text(std::uint64_t bytes)
{
   const char *const UNITS[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
   if (bytes < 1024)
      return std::to_string(bytes) + " bytes";
   double value = double(bytes) / 1024;
   int unit = 0;
   while (value >= 1024 && unit < 5) {
      value /= 1024;
      unit++;
   }
   char text[32];
   std::snprintf(text, sizeof text, "%.1f %s", value, UNITS[unit]);
   return text;
}

} // namespace velmora
