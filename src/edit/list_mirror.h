// The document's sources and the engine's list of them, kept in step record
// by record as the document changes: a change costs one record, not a new
// list. The live picture's thread owns one.
#ifndef VELMORA_EDIT_LIST_MIRROR_H
#define VELMORA_EDIT_LIST_MIRROR_H

#include "sources/source.h"

#include <velmora/gradient.h>

#include <cstddef>
#include <vector>

// records[i] is source i, and its next is source i - 1 (the list holds the
// newest first).
struct LIST_MIRROR {
   std::vector<velmora::SOURCE> sources;
   GRADIENT_LIST list;
   std::vector<GRADIENT_SOURCE *> records;
   bool broken = false; // memory ran out: the list must be made afresh (rebuild())

   LIST_MIRROR();
   ~LIST_MIRROR();
   LIST_MIRROR(const LIST_MIRROR &) = delete;
   LIST_MIRROR &operator=(const LIST_MIRROR &) = delete;

   // The record of source i, or nullptr where the list is broken.
   const GRADIENT_SOURCE *record(std::size_t i) const { return broken ? nullptr : records[i]; }

   // The list made afresh from the sources (broken again if memory runs out).
   void rebuild();
   // Source i changed, put in at i, taken out at i, moved from one place to
   // another: the sources always, the list unless it is broken.
   void set(std::size_t i, const velmora::SOURCE &s);
   void insert(std::size_t i, const velmora::SOURCE &s);
   void erase(std::size_t i);
   void move(std::size_t from, std::size_t to);

 private:
   // A record made from s, or nullptr where the list is broken or becomes so.
   GRADIENT_SOURCE *fresh_record(const velmora::SOURCE &s);
   void link(std::size_t i);
   void unlink(std::size_t i);
};

#endif // VELMORA_EDIT_LIST_MIRROR_H
