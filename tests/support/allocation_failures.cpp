// Replaces the global allocation functions of the test program (as C++ allows)
// with ones that pass straight to malloc() and free() unless a test has asked
// for failures, counting as they go.

#include "support/allocation_failures.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

int failing_nothrow_allocations = 0;
bool failing_throwing_allocations = false;
long throwing_allocations_left = -1;

namespace {

std::atomic<long> allocations_made{0};
std::atomic<long long> bytes_held{0};
// The most held at once since the last reset_peak(); one record at a time
// resets it.
std::atomic<long long> peak_held{0};

void *counted(void *p)
{
   if (p) {
      allocations_made++;
      const long long held = bytes_held += (long long)malloc_usable_size(p);
      long long peak = peak_held.load();
      while (held > peak && !peak_held.compare_exchange_weak(peak, held)) {
      }
   }
   return p;
}

void release(void *p)
{
   if (p)
      bytes_held -= (long long)malloc_usable_size(p);
   std::free(p);
}

} // namespace

ALLOCATION_RECORD::ALLOCATION_RECORD()
   : allocations_at_start_(allocations_made.load()), held_at_start_(bytes_held.load())
{
   peak_held = held_at_start_;
}

long ALLOCATION_RECORD::allocations() const
{
   return allocations_made.load() - allocations_at_start_;
}

std::size_t ALLOCATION_RECORD::peak_bytes() const
{
   return std::size_t(peak_held.load() - held_at_start_);
}

void *operator new(std::size_t size)
{
   bool fail = failing_throwing_allocations;
   if (throwing_allocations_left == 0)
      fail = true;
   else if (throwing_allocations_left > 0)
      throwing_allocations_left--;
   void *p = fail ? nullptr : counted(std::malloc(size ? size : 1));
   if (!p)
      throw std::bad_alloc();
   return p;
}

void *operator new[](std::size_t size)
{
   return operator new(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
   if (failing_nothrow_allocations > 0) {
      failing_nothrow_allocations--;
      return nullptr;
   }
   return counted(std::malloc(size ? size : 1));
}

void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept
{
   return operator new(size, tag);
}

void operator delete(void *p) noexcept
{
   release(p);
}

void operator delete[](void *p) noexcept
{
   release(p);
}

void operator delete(void *p, std::size_t) noexcept
{
   release(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
   release(p);
}
