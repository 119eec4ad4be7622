// Replaces the global allocation functions of the test program (as C++ allows)
// with ones that pass straight to malloc() and free() unless a test has asked
// for failures.

#include "support/allocation_failures.h"

#include <cstdlib>
#include <new>

int failing_nothrow_allocations = 0;
bool failing_throwing_allocations = false;
long throwing_allocations_left = -1;

void *operator new(std::size_t size)
{
   bool fail = failing_throwing_allocations;
   if (throwing_allocations_left == 0)
      fail = true;
   else if (throwing_allocations_left > 0)
      throwing_allocations_left--;
   void *p = fail ? nullptr : std::malloc(size ? size : 1);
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
   return std::malloc(size ? size : 1);
}

void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept
{
   return operator new(size, tag);
}

void operator delete(void *p) noexcept
{
   std::free(p);
}

void operator delete[](void *p) noexcept
{
   std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
   std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
   std::free(p);
}
