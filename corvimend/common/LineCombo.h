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
