// Lets a test make heap allocations fail on purpose, to see what the code does
// when memory runs out, without waiting for the heap to run out; and counts
// what is allocated with new, so that a test can see how much memory code
// takes at its peak and how many allocations it makes.
#ifndef VELMORA_TESTS_ALLOCATION_FAILURES_H
#define VELMORA_TESTS_ALLOCATION_FAILURES_H

#include <cstddef>

// The next this many allocations with new (std::nothrow) return nullptr.
extern int failing_nothrow_allocations;

// While set, every allocation with plain new throws std::bad_alloc.
extern bool failing_throwing_allocations;

// When 0 or more: that many more allocations with plain new succeed, then
// every one throws std::bad_alloc until it is set back to -1.
extern long throwing_allocations_left;

// What new and delete have done since a point in time: the allocations made,
// and the most memory held at once above what was held at the start (in the
// sizes the allocator gave, which may round the sizes asked for up a little).
// For code run on one thread or several.
class ALLOCATION_RECORD {
 public:
   ALLOCATION_RECORD(); // starts now
   long allocations() const;
   std::size_t peak_bytes() const;

 private:
   long allocations_at_start_;
   long long held_at_start_;
};

#endif // VELMORA_TESTS_ALLOCATION_FAILURES_H
