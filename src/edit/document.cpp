// Each step holds what it needs to be done and undone; the sources and the
// two stacks of steps are the whole of the document.

#include "edit/document.h"

using velmora::SOURCE;

namespace {

// A state the sources are never in.
const std::uint64_t NEVER_SAVED = std::uint64_t(-1);

// The state the sources are in: that of the last step done, or 0 at the start.
std::uint64_t current_state(const DOCUMENT &d)
{
   return d.done.empty() ? 0 : d.done.back().state;
}

void apply(DOCUMENT *d, const EDIT_STEP &step)
{
   switch (step.kind) {
   case EDIT_STEP::ADD:
      d->sources.insert(d->sources.begin() + std::ptrdiff_t(step.index), step.after);
      break;
   case EDIT_STEP::REMOVE:
      d->sources.erase(d->sources.begin() + std::ptrdiff_t(step.index));
      break;
   case EDIT_STEP::CHANGE:
      d->sources[step.index] = step.after;
      break;
   }
   d->version++;
}

void take_back(DOCUMENT *d, const EDIT_STEP &step)
{
   switch (step.kind) {
   case EDIT_STEP::ADD:
      d->sources.erase(d->sources.begin() + std::ptrdiff_t(step.index));
      break;
   case EDIT_STEP::REMOVE:
      d->sources.insert(d->sources.begin() + std::ptrdiff_t(step.index), step.before);
      break;
   case EDIT_STEP::CHANGE:
      d->sources[step.index] = step.before;
      break;
   }
   d->version++;
}

// Records a step that has just been applied; what could be redone is gone.
void record(DOCUMENT *d, EDIT_STEP step)
{
   step.state = d->next_state++;
   d->done.push_back(step);
   d->undone.clear();
}

} // namespace

void start_document(DOCUMENT *d, std::vector<SOURCE> sources, bool saved)
{
   d->sources = std::move(sources);
   d->done.clear();
   d->undone.clear();
   d->saved_state = saved ? 0 : NEVER_SAVED;
   d->version++;
}

bool has_unsaved_changes(const DOCUMENT &d)
{
   return current_state(d) != d.saved_state;
}

void mark_saved(DOCUMENT *d)
{
   d->saved_state = current_state(*d);
}

std::size_t add_source(DOCUMENT *d, const SOURCE &source)
{
   const EDIT_STEP step = {EDIT_STEP::ADD, d->sources.size(), {}, source, 0};
   apply(d, step);
   record(d, step);
   return step.index;
}

void remove_source(DOCUMENT *d, std::size_t index)
{
   const EDIT_STEP step = {EDIT_STEP::REMOVE, index, d->sources[index], {}, 0};
   apply(d, step);
   record(d, step);
}

bool change_source(DOCUMENT *d, std::size_t index, const SOURCE &source)
{
   if (d->sources[index] == source)
      return false;
   const EDIT_STEP step = {EDIT_STEP::CHANGE, index, d->sources[index], source, 0};
   apply(d, step);
   record(d, step);
   return true;
}

void preview_source(DOCUMENT *d, std::size_t index, const SOURCE &source)
{
   if (d->sources[index] == source)
      return;
   d->sources[index] = source;
   d->version++;
}

bool finish_preview(DOCUMENT *d, std::size_t index, const SOURCE &before)
{
   if (d->sources[index] == before)
      return false;
   record(d, {EDIT_STEP::CHANGE, index, before, d->sources[index], 0});
   return true;
}

bool undo(DOCUMENT *d, EDIT_STEP *step)
{
   if (d->done.empty())
      return false;
   *step = d->done.back();
   d->done.pop_back();
   take_back(d, *step);
   d->undone.push_back(*step);
   return true;
}

bool redo(DOCUMENT *d, EDIT_STEP *step)
{
   if (d->undone.empty())
      return false;
   *step = d->undone.back();
   d->undone.pop_back();
   apply(d, *step);
   d->done.push_back(*step);
   return true;
}
