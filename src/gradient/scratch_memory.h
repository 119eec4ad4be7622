// Memory of the row renderer's own: left unset where every value is written
// before it is read, and aligned where the kernels read it in vectors.
#ifndef VELMORA_SCRATCH_MEMORY_H
#define VELMORA_SCRATCH_MEMORY_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmora {

// The widest vectors of the kernels, and a cache line: memory the kernels
// read in vectors starts on a multiple of it where it can (aligned()).
const std::size_t ALIGNMENT_BYTES = 64;

// p moved on to the first address that is a multiple of ALIGNMENT_BYTES, by
// at most ALIGNMENT_BYTES / sizeof(T) - 1 places (p is aligned to T, as
// allocated): the memory must have room for them.
template <class T> T *aligned(T *p)
{
   while (reinterpret_cast<std::uintptr_t>(p) % ALIGNMENT_BYTES != 0)
      p++;
   return p;
}

// Allocates n values and leaves them unset: clearing them would cost a pass
// over the memory at every render, and every value is written before it is read.
template <class T> std::unique_ptr<T[]> allocate_unset(std::size_t n)
{
   return std::unique_ptr<T[]>(new T[n]);
}

} // namespace velmora

#endif // VELMORA_SCRATCH_MEMORY_H
