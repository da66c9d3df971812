#pragma once

#include "session/FieldTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <span>

class TDM;

namespace corv::data {
class CachedList;
}

/** One sort item of a directory; the fast find offers its field when findCaption is set. */
struct SortSetting
{
    QString caption = {};     // of miSortN
    QString field = {};       // put after ORDER BY, and searched by fast-find field N
    QString findCaption = {}; // empty: the field is not offered for the fast find
};

/** What a directory with groups adds: the group table and how its import moves generators. */
struct GroupSettings
{
    QString table = {};           // TOVARGR, USLUGAGR, PRODUCTGR
    QString sql = {};             // the tree's groups: ID, PARENT_ID, NAME, LEVELI[, KINDDOC_ID]
    QString idProcedure = {};     // GET_..._GR_ID: the code of a new group
    QString exportFile = {};      // the groups' exchange file; the records' is BookSettings's
    QString generator = {};       // moved past the imported groups' codes; empty: not moved
    QString recordGenerator = {}; // the same for the records
    bool showKindDoc = false;     // the group dialog offers the document kind
};

/**
 * Everything that makes a directory what it is. The generic windows read it; a concrete
 * directory is one of these and, where it has rules of its own, a few overrides.
 */
struct BookSettings
{
    QString name = {};    // objectName of the window
    QString title = {};   // plural: the caption is "Справочник: " + title
    QString heading = {}; // of the record dialog (its Label1)
    QString sql = {};     // the list; sorting rewrites its "ORDER BY" line
    QString table = {};   // the table the list stores into
    std::span<const FieldDef> fields = {};
    QString maxIdProcedure = {}; // GET_MAX_..._ID: the code of a new record
    /** The data module's list of the same table, reopened after changes. */
    corv::data::CachedList *TDM::*lookup = nullptr;
    QString helpTopic = {};
    /** Two to FindFieldCount; the first two are always shown. */
    QList<SortSetting> sorts = {};
    QStringList copyFields = {}; // copied by "Создать запись копированием"
    QString exportFile = {};
    /** Columns added after exchange files were written without them: such a file imports. */
    QStringList laterColumns = {};
    /** Codes every database has: an import skips them unless told to replace records. */
    QList<qint64> builtInCodes = {};
    GroupSettings groups = {}; // directories with groups only
};

/** A query written a line per piece, as the directories table their statements. */
QString SqlText(std::initializer_list<const char *> lines);
