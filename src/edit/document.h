// The gradient being edited: its sources, in the order in which they are
// added (a sources file's order: the last one is applied first), and the
// history of every change to them, so that each change can be undone and
// redone without limit. Whether there are unsaved changes follows the
// history: undoing back to the state last saved means there are none.
//
// Every change to the sources is also written to a journal (SOURCE_CHANGE),
// so that the picture can follow the changes one by one and render again
// only what each of them can affect.
//
// Plain data and functions, without a window, so that all of it can be tested
// on its own.
#ifndef VELMORA_EDIT_DOCUMENT_H
#define VELMORA_EDIT_DOCUMENT_H

#include "sources/source.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One change, as the history keeps it.
struct EDIT_STEP {
   enum KIND { ADD, REMOVE, CHANGE, MOVE } kind;
   std::size_t index;      // the source's place in the list (MOVE: before the move)
   velmora::SOURCE before; // REMOVE, CHANGE: the source before the change
   velmora::SOURCE after;  // ADD, CHANGE: the source after it
   std::uint64_t state;    // the document's state once the step is done
   std::size_t to = 0;     // MOVE: the source's place after the move
};

// One change to the list of sources, as the journal has it: the source at
// index set, inserted or erased, moved from index to `to`, or the whole list
// replaced by `all`.
struct SOURCE_CHANGE {
   enum KIND { SET, INSERT, ERASE, MOVE, RESET } kind;
   std::size_t index;
   velmora::SOURCE source; // SET, INSERT
   std::size_t to;         // MOVE
   std::vector<velmora::SOURCE> all; // RESET
};

struct DOCUMENT {
   std::vector<velmora::SOURCE> sources;
   std::vector<EDIT_STEP> done;   // what undo takes back, the last step last
   std::vector<EDIT_STEP> undone; // what redo does again, the next step last
   std::uint64_t saved_state = 0; // the state last loaded or saved
   std::uint64_t next_state = 1;  // for the next new step
   std::uint64_t version = 0;     // grows with every change to the sources, previews included
   std::vector<SOURCE_CHANGE> journal; // every change since the journal was last taken
};

// Takes the journal's changes, oldest first, leaving it empty.
std::vector<SOURCE_CHANGE> take_journal(DOCUMENT *document);

// Starts the document afresh with these sources and no history. `saved`:
// whether they are what the file holds (false for sources that are in no
// file yet, such as an example's: they count as unsaved changes).
void start_document(DOCUMENT *document, std::vector<velmora::SOURCE> sources, bool saved = true);

// Whether the sources differ from the state last loaded or saved.
bool has_unsaved_changes(const DOCUMENT &document);

// Notes that the sources as they are now have been saved.
void mark_saved(DOCUMENT *document);

// Adds a source at the end of the list (applied first). Returns its index.
std::size_t add_source(DOCUMENT *document, const velmora::SOURCE &source);

// Inserts a source at index (0 .. the number of sources), before the one
// there. Returns index.
std::size_t insert_source(DOCUMENT *document, std::size_t index, const velmora::SOURCE &source);

// Removes the source at index (which must be in the list).
void remove_source(DOCUMENT *document, std::size_t index);

// Moves the source at `from` to the place `to` (both in the list), the
// sources between them moving up or down by one. Returns false, and records
// nothing, when from == to.
bool move_source(DOCUMENT *document, std::size_t from, std::size_t to);

// Replaces the source at index. Returns false, and records nothing, when the
// new source is the same as the old.
bool change_source(DOCUMENT *document, std::size_t index, const velmora::SOURCE &source);

// Replaces the source at index without a step in the history: for a change
// still under way, such as a drag. finish_preview() records it.
void preview_source(DOCUMENT *document, std::size_t index, const velmora::SOURCE &source);

// Records the change of the source at index from `before` (as it was when the
// preview began) to what it is now, as one step. Returns false, and records
// nothing, when it ended where it began.
bool finish_preview(DOCUMENT *document, std::size_t index, const velmora::SOURCE &before);

// For a source added and then placed by a drag: records what the source at
// index is now as the last step's, which must be the adding of that source,
// so that adding and placing are undone as one step.
void finish_placing(DOCUMENT *document, std::size_t index);

// Takes back the last step done, copying it to *step. Returns false when
// there is nothing to undo.
bool undo(DOCUMENT *document, EDIT_STEP *step);

// Does the last step undone again, copying it to *step. Returns false when
// there is nothing to redo. A new step forgets what could be redone.
bool redo(DOCUMENT *document, EDIT_STEP *step);

#endif // VELMORA_EDIT_DOCUMENT_H
