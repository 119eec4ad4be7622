// The gradient being edited: its sources, in the order in which they are
// added (a sources file's order: the last one is applied first), and the
// history of every change to them, so that each change can be undone and
// redone without limit. Whether there are unsaved changes follows the
// history: undoing back to the state last saved means there are none.
//
// Plain data and functions, without a window, so that all of it can be tested
// on its own.
#ifndef VELMORA_EDIT_DOCUMENT_H
#define VELMORA_EDIT_DOCUMENT_H

#include "sources/sources_reader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One change, as the history keeps it.
struct EDIT_STEP {
   enum KIND { ADD, REMOVE, CHANGE } kind;
   std::size_t index;           // the source's place in the list
   velmora::SOURCE before; // REMOVE, CHANGE: the source before the change
   velmora::SOURCE after;  // ADD, CHANGE: the source after it
   std::uint64_t state;         // the document's state once the step is done
};

struct DOCUMENT {
   std::vector<velmora::SOURCE> sources;
   std::vector<EDIT_STEP> done;   // what undo takes back, the last step last
   std::vector<EDIT_STEP> undone; // what redo does again, the next step last
   std::uint64_t saved_state = 0; // the state last loaded or saved
   std::uint64_t next_state = 1;  // for the next new step
   std::uint64_t version = 0;     // grows with every change to the sources, previews included
};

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

// Removes the source at index (which must be in the list).
void remove_source(DOCUMENT *document, std::size_t index);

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

// Takes back the last step done, copying it to *step. Returns false when
// there is nothing to undo.
bool undo(DOCUMENT *document, EDIT_STEP *step);

// Does the last step undone again, copying it to *step. Returns false when
// there is nothing to redo. A new step forgets what could be redone.
bool redo(DOCUMENT *document, EDIT_STEP *step);

#endif // VELMORA_EDIT_DOCUMENT_H
