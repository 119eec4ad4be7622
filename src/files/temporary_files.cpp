// The registry is a fixed array of atomic pointers to copies of the paths: a
// signal handler can read it at any moment, even halfway through a
// registration, without locks and without allocating.

#include "files/temporary_files.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {

const int SLOTS = 16;
std::atomic<char *> registered[SLOTS];

static_assert(std::atomic<char *>::is_always_lock_free,
              "the registry is read from signal handlers: its pointers must be lock-free");

} // namespace

int register_temporary_file(const char *path)
{
   char *copy = strdup(path);
   if (!copy)
      return -1;
   for (int slot = 0; slot < SLOTS; slot++) {
      char *empty = nullptr;
      if (registered[slot].compare_exchange_strong(empty, copy))
         return slot;
   }
   std::free(copy);
   return -1;
}

void unregister_temporary_file(int slot)
{
   if (slot < 0 || slot >= SLOTS)
      return;
   std::free(registered[slot].exchange(nullptr));
}

void remove_temporary_files()
{
   for (std::atomic<char *> &slot : registered)
      if (const char *path = slot.load())
         unlink(path);
}

} // namespace velmora
