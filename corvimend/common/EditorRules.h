#pragma once

#include <QString>
#include <functional>

namespace corv::data {
class CachedList;
}

// The rules both document editors (repair order, stock document) follow.

/** What pressing "up" or "down" in a document editor's line grid did. */
enum class LineMove {
    /** Fewer than two lines: nothing at all, the document stays unchanged. */
    None,
    /** No neighbour that way (the first line up, the last down): the document counts as
        changed all the same, as the operator asked for a new order. */
    AtEdge,
    /** The line changed places with its neighbour. */
    Moved,
};

/**
 * Moves the current line of a document's line list one place (`step` -1 up, +1 down): it
 * swaps its NPP with the neighbour's and takes the neighbour's row, so the grid, a document
 * printed before saving and the order stored all show the new order at once, and a second
 * press moves the line further. The cursor goes with the line. Both document editors move
 * their lines through this one rule.
 */
LineMove MoveLine(corv::data::CachedList &lines, int step);

/** What closing a document editor does with its document. */
enum class CloseStep {
    /** Store the changes, then close (a store that fails keeps the window open). */
    Store,
    /** Drop the pending changes: the document stays as it was stored. */
    Restore,
    /** Delete the new document that was never stored from the editor. */
    DeleteNew,
    /** Stay open with everything as it was: the operator closed the question unanswered. */
    StayOpen,
};

/** Where a document editor stands when it is asked to close. */
struct EditorClose
{
    /** Closed with OK rather than "Закрыть" or Escape. */
    bool accepted = false;
    /** Opened in a mode that allows changes (new or edit, the period open). */
    bool mayChange = false;
    /** Changed since it was opened or last stored. */
    bool modified = false;
    /** A new document that the editor has not stored yet. */
    bool unsavedNew = false;
};

/** The question a changed document editor asks when closed without OK. */
QString UnsavedChangesQuestion();

/**
 * The closing rule of both document editors. OK stores; a changed editor closed otherwise
 * asks `ask` (the answer as corv::ui::MB, asked at most once): Yes stores, No drops the
 * changes, any other answer keeps the window open. An editor that may change nothing
 * stores nothing and asks nothing. Not storing deletes a new document never stored.
 */
CloseStep DecideClose(const EditorClose &editor, const std::function<int()> &ask);

/** DecideClose asking UnsavedChangesQuestion() through MsgBox, Yes and No, question icon. */
CloseStep AskHowToClose(const EditorClose &editor);
