/*
 * Keeps the engine's linked list in step with an indexed list of sources, so that an edit touches
 * one record instead of building the list anew. records[i] belongs to sources[i], but the links
 * run backwards: the last record is the list's first. Each edit changes the sources even when
 * memory runs out; the mirror is then marked broken, and its records are left alone until
 * rebuild() makes them again from the sources.
 */
#include "edit/list_mirror.h"

using velmora::SOURCE;

namespace {

// One engine record made from a source, with its curve, in a list of its
// own, or nullptr when memory runs out.
GRADIENT_SOURCE *make_record(const SOURCE &s)
{
   GRADIENT_LIST one;
   init_gradient_list(&one);
   velmora::fill_gradient_list(&one, &s, 1); // a curve refused is linear, as in any list
   if (one.count == 0)
      return nullptr;
   one.first->next = nullptr;
   return one.first;
}

// Wraps the record in a list of one, so that the engine frees it. Its link is cut first, or its
// neighbours would go with it; it must already be out of the mirror's list.
void free_record(GRADIENT_SOURCE *record)
{
   GRADIENT_LIST one;
   one.count = 1;
   one.first = record;
   record->next = nullptr;
   free_gradient_list(&one);
}

} // namespace

LIST_MIRROR::LIST_MIRROR()
{
   init_gradient_list(&list);
}

LIST_MIRROR::~LIST_MIRROR()
{
   free_gradient_list(&list);
}

// Sets the links around records[i], just put in place.
void LIST_MIRROR::link(std::size_t i)
{
   // Of three records, the list starts at records[2], which leads to records[1], then records[0],
   // then nullptr.
   records[i]->next = i > 0 ? records[i - 1] : nullptr;
   if (i + 1 < records.size())
      records[i + 1]->next = records[i];
   else
      list.first = records[i];
   list.count = int(records.size());
}

// Closes the gap at i, where a record was taken out.
void LIST_MIRROR::unlink(std::size_t i)
{
   // The record now at i is the one that followed the gap.
   if (i < records.size())
      records[i]->next = i > 0 ? records[i - 1] : nullptr;
   else
      list.first = records.empty() ? nullptr : records.back();
   list.count = int(records.size());
}

GRADIENT_SOURCE *LIST_MIRROR::fresh_record(const SOURCE &s)
{
   // Once broken, no record is made: the indices of records and sources may no longer agree.
   if (broken)
      return nullptr;
   GRADIENT_SOURCE *fresh = make_record(s);
   broken = !fresh;
   return fresh;
}

void LIST_MIRROR::rebuild()
{
   free_gradient_list(&list);
   records.clear();
   broken = false;
   records.reserve(sources.size());
   for (const SOURCE &s : sources) {
      const int before = list.count;
      velmora::fill_gradient_list(&list, &s, 1);
      if (list.count == before) {
         broken = true;
         return;
      }
      // The engine puts a new record at the front, so list.first is the one just added.
      records.push_back(list.first);
   }
}

void LIST_MIRROR::set(std::size_t i, const SOURCE &s)
{
   sources[i] = s;
   GRADIENT_SOURCE *fresh = fresh_record(s);
   if (!fresh)
      return;
   // Kept because copying the whole record overwrites the link.
   GRADIENT_SOURCE *next = records[i]->next;
   *records[i] = *fresh;
   records[i]->next = next;
   set_gradient_source_curve(records[i], get_gradient_source_curve(fresh));
   free_record(fresh);
}

void LIST_MIRROR::insert(std::size_t i, const SOURCE &s)
{
   sources.insert(sources.begin() + std::ptrdiff_t(i), s);
   GRADIENT_SOURCE *fresh = fresh_record(s);
   if (!fresh)
      return;
   records.insert(records.begin() + std::ptrdiff_t(i), fresh);
   link(i);
}

void LIST_MIRROR::erase(std::size_t i)
{
   sources.erase(sources.begin() + std::ptrdiff_t(i));
   if (broken)
      return;
   GRADIENT_SOURCE *gone = records[i];
   records.erase(records.begin() + std::ptrdiff_t(i));
   unlink(i);
   free_record(gone);
}

void LIST_MIRROR::move(std::size_t from, std::size_t to)
{
   // `to` counts places after the removal: moving 0 to 2 in A B C gives B C A.
   const SOURCE moving = sources[from];
   sources.erase(sources.begin() + std::ptrdiff_t(from));
   sources.insert(sources.begin() + std::ptrdiff_t(to), moving);
   if (broken)
      return;
   GRADIENT_SOURCE *record = records[from];
   records.erase(records.begin() + std::ptrdiff_t(from));
   unlink(from);
   records.insert(records.begin() + std::ptrdiff_t(to), record);
   link(to);
}
