// The cgroup limits are found the way the kernel lays them out: the process's
// groups in /proc/self/cgroup, where their hierarchies are mounted in
// /proc/self/mountinfo, and each group's limit in a file of its folder there,
// from the process's own group up to the top of what is mounted.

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

// The least limit from the group's folder up to the mounted top.
std::uint64_t least_limit_up_from(const std::string &root, const HIERARCHY &h, std::string group,
                                  const char *file)
{
   if (h.mount_root != "/" && group.compare(0, h.mount_root.size(), h.mount_root) == 0)
      group = group.substr(h.mount_root.size()); // a group inside the mounted part
   std::uint64_t least = NO_MEMORY_LIMIT;
   for (;;) {
      least = std::min(least, limit_in(root + h.mount_point + group + "/" + file));
      const std::string::size_type slash = group.rfind('/');
      if (group.empty() || slash == std::string::npos)
         return least;
      group = group.substr(0, slash);
   }
}

std::uint64_t cgroup_limit(const std::string &root)
{
   std::uint64_t least = NO_MEMORY_LIMIT;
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
         least = std::min(least, least_limit_up_from(root, h, group,
                                                     v2 ? "memory.max" : "memory.limit_in_bytes"));
   }
   return least;
}

// A "Name:   123 kB" line of /proc's status or meminfo files, in bytes.
std::uint64_t kilobytes_field(const std::string &path, const std::string &name)
{
   for (const std::string &line : lines_of(path))
      if (line.compare(0, name.size() + 1, name + ":") == 0)
         return std::strtoull(line.c_str() + name.size() + 1, nullptr, 10) * 1024;
   return 0;
}

} // namespace

MEMORY_LIMITS read_memory_limits(const std::string &root)
{
   MEMORY_LIMITS limits;
   limits.cgroup = cgroup_limit(root);
   limits.address_space_used = kilobytes_field(root + "/proc/self/status", "VmSize");
   const std::uint64_t physical = kilobytes_field(root + "/proc/meminfo", "MemTotal");
   if (physical)
      limits.physical = physical;
   rlimit r;
   if (root.empty() && getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
      limits.address_space = r.rlim_cur;
   return limits;
}

std::uint64_t memory_budget(const MEMORY_LIMITS &limits)
{
   std::uint64_t least = std::min(limits.cgroup, limits.physical);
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
