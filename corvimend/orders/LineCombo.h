#pragma once

#include <QVariant>

class QComboBox;

/**
 * The ID a typed combo box names: the selected entry's ID when the box's text equals that
 * entry's text, letter case aside (Cyrillic included); otherwise the first entry whose text
 * equals it that way, which then becomes the selected entry with the typed text kept.
 * Null when no entry matches.
 */
QVariant TypedComboId(QComboBox *box);

/**
 * The entries of `box` offered while typing: every entry that contains the typed text,
 * letter case aside, in a popup list to pick from.
 */
void AddContainsCompleter(QComboBox *box);

/**
 * Makes a lookup combo box (bound by a DataBinding of its key) typed: what is typed finds the
 * entries that contain it (AddContainsCompleter); picking one, Enter on a text that names one
 * entry, or leaving the box with it chooses that entry as a click in the list does. Any other
 * text goes back to the chosen entry when the box is left. The space is a character of the
 * name, never the key that opens the list.
 */
void MakeTypedLookupCombo(QComboBox *box);
