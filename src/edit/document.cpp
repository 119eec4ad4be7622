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
   // Sources are never compared to find out whether anything is unsaved; the state numbers stand
   // for them. With steps 1, 2 and 3 done and state 2 saved, undoing step 3 leaves 2 at the back,
   // so nothing is unsaved.
   return d.done.empty() ? 0 : d.done.back().state;
}

// The primitive changes, each written to the journal.
void insert_at(DOCUMENT *d, std::size_t index, const SOURCE &source)
{
   d->sources.insert(d->sources.begin() + std::ptrdiff_t(index), source);
   d->journal.push_back({SOURCE_CHANGE::INSERT, index, source, 0, {}});
}

void erase_at(DOCUMENT *d, std::size_t index)
{
   d->sources.erase(d->sources.begin() + std::ptrdiff_t(index));
   d->journal.push_back({SOURCE_CHANGE::ERASE, index, {}, 0, {}});
}

void set_at(DOCUMENT *d, std::size_t index, const SOURCE &source)
{
   d->sources[index] = source;
   d->journal.push_back({SOURCE_CHANGE::SET, index, source, 0, {}});
}

// `to` counts places in the list as it is after the erase, so swapping the two arguments takes a
// move back. In A B C D, moving 0 to 2 gives B C A D, and moving 2 to 0 restores it.
void move_at(DOCUMENT *d, std::size_t from, std::size_t to)
{
   const SOURCE moving = d->sources[from];
   d->sources.erase(d->sources.begin() + std::ptrdiff_t(from));
   d->sources.insert(d->sources.begin() + std::ptrdiff_t(to), moving);
   d->journal.push_back({SOURCE_CHANGE::MOVE, from, {}, to, {}});
}

void apply(DOCUMENT *d, const EDIT_STEP &step)
{
   switch (step.kind) {
   case EDIT_STEP::ADD: insert_at(d, step.index, step.after); break;
   case EDIT_STEP::REMOVE: erase_at(d, step.index); break;
   case EDIT_STEP::CHANGE: set_at(d, step.index, step.after); break;
   case EDIT_STEP::MOVE: move_at(d, step.index, step.to); break;
   }
   d->version++;
}

// The mirror of apply(); it needs the sources exactly as the step left them, which undo() ensures
// by working from the back of the stack. The version still goes up, because it counts changes and
// is not a place in the history.
void take_back(DOCUMENT *d, const EDIT_STEP &step)
{
   switch (step.kind) {
   case EDIT_STEP::ADD: erase_at(d, step.index); break;
   case EDIT_STEP::REMOVE: insert_at(d, step.index, step.before); break;
   case EDIT_STEP::CHANGE: set_at(d, step.index, step.before); break;
   case EDIT_STEP::MOVE: move_at(d, step.to, step.index); break;
   }
   d->version++;
}

// Records a step that has just been applied; what could be redone is gone.
void record(DOCUMENT *d, EDIT_STEP step)
{
   // Numbers are not reused, not even after start_document(). If step 3 was saved and then undone,
   // the next new step gets 4 and cannot pass for the saved state.
   step.state = d->next_state++;
   d->done.push_back(step);
   d->undone.clear();
}

} // namespace

void start_document(DOCUMENT *d, std::vector<SOURCE> sources, bool saved)
{
   d->sources = std::move(sources);
   // Changes not yet taken are dropped, since the RESET written next carries the whole list.
   d->journal.clear();
   d->journal.push_back({SOURCE_CHANGE::RESET, 0, {}, 0, d->sources});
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

std::vector<SOURCE_CHANGE> take_journal(DOCUMENT *d)
{
   std::vector<SOURCE_CHANGE> changes;
   changes.swap(d->journal);
   return changes;
}

std::size_t add_source(DOCUMENT *d, const SOURCE &source)
{
   return insert_source(d, d->sources.size(), source);
}

std::size_t insert_source(DOCUMENT *d, std::size_t index, const SOURCE &source)
{
   // The step holds its own copy of the source, so apply() does not depend on the caller's
   // reference while the list shifts.
   const EDIT_STEP step = {EDIT_STEP::ADD, index, {}, source, 0};
   apply(d, step);
   record(d, step);
   return step.index;
}

bool move_source(DOCUMENT *d, std::size_t from, std::size_t to)
{
   if (from == to)
      return false;
   const EDIT_STEP step = {EDIT_STEP::MOVE, from, d->sources[from], d->sources[from], 0, to};
   apply(d, step);
   record(d, step);
   return true;
}

void remove_source(DOCUMENT *d, std::size_t index)
{
   // The copy must be made before apply() erases the source: it is what undo() puts back.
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
   set_at(d, index, source);
   d->version++;
}

// The previews have already changed the list and written the journal; what is out of date is the
// step's copy. Without this, redo() would add the source as it was before the drag.
void finish_placing(DOCUMENT *d, std::size_t index)
{
   if (!d->done.empty() && d->done.back().kind == EDIT_STEP::ADD && d->done.back().index == index)
      d->done.back().after = d->sources[index];
}

bool finish_preview(DOCUMENT *d, std::size_t index, const SOURCE &before)
{
   if (d->sources[index] == before)
      return false;
   // There is no apply() here, because the last preview left the source in place and raised the
   // version.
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
   // The step keeps its state number on either stack, so redoing up to the saved step counts as
   // saved again.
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
