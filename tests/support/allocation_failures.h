// Lets a test make heap allocations fail on purpose, to see what the code does
// when memory runs out, without waiting for the heap to run out.
#ifndef VELMORA_TESTS_ALLOCATION_FAILURES_H
#define VELMORA_TESTS_ALLOCATION_FAILURES_H

// The next this many allocations with new (std::nothrow) return nullptr.
extern int failing_nothrow_allocations;

// While set, every allocation with plain new throws std::bad_alloc.
extern bool failing_throwing_allocations;

// When 0 or more: that many more allocations with plain new succeed, then
// every one throws std::bad_alloc until it is set back to -1.
extern long throwing_allocations_left;

#endif // VELMORA_TESTS_ALLOCATION_FAILURES_H
