/*
 * Turns an error into a kind, an explanation and a recommendation in Russian. ExplainDataError and
 * ExplainServerError look a text up in constant tables and always answer, with A0 or B0 when
 * nothing matches. ExplainOwnError examines the exception itself, and part of its work is done
 * from the text alone by ExplainOwnText. It is asked first, and an empty result from it means that
 * the table lookup should supply the wording. To know when to stay silent, it runs those same
 * lookups and checks whether they give more than the general kind.
 */
#include "ErrorTexts.h"

#include "core/ShortText.h"
#include "data/CachedList.h"
#include "data/DataError.h"
#include "db/Concurrency.h"
#include "db/ConnectFailure.h"
#include "db/DatabaseError.h"

#include <algorithm>

namespace {

struct KindLines
{
    const char *kind;
    const char *explanation;
    const char *recommendation;
};

// Shared by the rows A0 and B0 and by the C1 answer at the end of ExplainOwnError, so a change of
// wording here reaches all three.
#define GENERAL_RECOMMENDATION_TEXT                                                                \
    "Для более подробной информации нажмите кнопку \"Дополнительно >>\"."
#define GENERAL_RECOMMENDATION GENERAL_RECOMMENDATION_TEXT
// Expands to two initialisers, the explanation and the recommendation, so a row with
// REQUIRED("Код") still fills all three members of KindLines. The argument has to be a string
// literal, because it is joined to its neighbours by literal concatenation.
#define REQUIRED(field)                                                                            \
    "Поле \"" field "\" не должно быть пустым.", "Рекомендация: Заполните поле \"" field "\"."

// Every kind named in dataErrors and serverErrors, as well as A0 and B0, needs a row here, since
// explanationOf has no answer for an unknown kind. The C kinds have no rows: their texts are built
// where they are returned.
const KindLines kinds[] = {
    {"A0", "Ошибка при работе с базой данных", GENERAL_RECOMMENDATION},
    {"A1", REQUIRED("Наименование")},
    {"A2", REQUIRED("Единица измерения")},
    {"A3", REQUIRED("Код")},
    {"A4", REQUIRED("Таб.№")},
    {"A5", REQUIRED("Фамилия")},
    {"A6", REQUIRED("Имя")},
    {"A7", REQUIRED("Отчество")},
    {"A8", REQUIRED("Должность")},

    {"B0", "Ошибка при работе с базой данных", GENERAL_RECOMMENDATION},
    {"B1", "Ошибка ссылки. Имеются документы, в которых есть ссылка на эту запись.",
     "Рекомендация: Для того чтобы удалить эту запись, необходимо сначала удалить все "
     "документы, которые на нее ссылаются."},
    {"B2",
     "Нарушение уникальности поля \"Наименование\". Запись с таким наименованием уже имеется.",
     "Рекомендация: Измените поле \"Наименование\"."},
    {"B3", "Нарушение уникальности поля \"Код\". Запись с таким кодом уже имеется.",
     "Рекомендация: Измените поле \"Код\"."},
    {"B4",
     "Ошибка ссылки. Имеются записи в справочнике товаров, в которых есть ссылка на эту "
     "запись.",
     "Рекомендация: Для того чтобы удалить эту запись, необходимо сначала удалить все ссылки "
     "на нее в справочнике товаров."},
    {"B5",
     "Нарушение уникальности поля \"Табельный номер\". Запись с таким табельным номером уже "
     "имеется.",
     "Рекомендация: Измените поле \"Табельный номер\"."},
    {"B6", "Нарушение уникальности поля \"Артикул\". Запись с таким артикулом уже имеется.",
     "Рекомендация: Измените поле \"Артикул\"."},
    {"B7", "Нарушение уникальности поля \"Имя\". Запись с таким именем уже имеется.",
     "Рекомендация: Измените поле \"Имя\"."},
    {"B8", "Нарушение уникальности поля \"Штрих-код\". Запись с таким штрих-кодом уже имеется.",
     "Рекомендация: Измените поле \"Штрих-код\"."},
    {"B9",
     "Нарушение уникальности товаров в таблице аналогов. Запись с таким товаром в таблице "
     "аналогов уже имеется.",
     "Рекомендация: Удалите дублирующиеся записи, если они не удалились автоматически."},
    {"B10",
     "Нарушение уникальности товаров в таблице компонентов сборки. Запись с таким товаром в "
     "таблице уже имеется.",
     "Рекомендация: Удалите дублирующиеся записи, если они не удалились автоматически."},
    {"B11",
     "Ошибка ссылки. В справочнике товаров есть товары-сборки, для которых данный товар "
     "является комплектующим.",
     "Рекомендация: Для того чтобы удалить эту запись, необходимо сначала удалить ссылки на нее "
     "во всех товарах-сборках."},
    {"B12", "Ошибка ссылки. Этот товар является сборкой и на него есть ссылки в таблице сборок.",
     "Рекомендация: Для того чтобы удалить эту запись удалите сначала все его комплектующие на "
     "закладке сборка."},
    {"B13", "Ошибка ссылки. Нет соответствующей записи в справочнике единиц измерения.",
     "Рекомендация: Добавьте соответствующую запись в справочник единиц измерения вручную или "
     "через импорт справочника единиц измерения."},
    {"B14",
     "Нарушение уникальности поля \"Название организации\". Запись с таким значением поля уже "
     "имеется.",
     "Рекомендация: Измените поле \"Название организации\"."},
    {"B15",
     "Нарушение уникальности номера квитанции. Квитанция с такими серией и номером в этом "
     "рабочем периоде уже имеется.",
     "Рекомендация: Измените номер квитанции."},
    {"B16",
     "Нарушение уникальности номера документа. Складской документ с таким номером в этом "
     "рабочем периоде уже имеется.",
     "Рекомендация: Измените номер документа."},
};

#undef REQUIRED

// In dataErrors the text is a complete message, in serverErrors only its beginning; kind is the
// key of a row in kinds.
struct Entry
{
    const char *text;
    const char *kind;
};

// The label is the field's name as it appears in the message, either a column name or a Russian
// caption. The same field can therefore need two entries: NAME and Наименование both lead to A1.
#define MUST_HAVE(label) "Field '" label "' must have a value"

// Compared whole with the text of the data layer's error.
const Entry dataErrors[] = {
    {MUST_HAVE("NAME"), "A1"},      {MUST_HAVE("DEF_EDIZM_ID"), "A2"},
    {MUST_HAVE("Код"), "A3"},       {MUST_HAVE("Наименование"), "A1"},
    {MUST_HAVE("Таб.№"), "A4"},     {MUST_HAVE("Фамилия"), "A5"},
    {MUST_HAVE("Имя"), "A6"},       {MUST_HAVE("Отчество"), "A7"},
    {MUST_HAVE("Должность"), "A8"},
};

#undef MUST_HAVE

// ExplainOwnText recognises server texts by DatabaseError::serverPrefix(), so the beginning
// spelled out here has to agree with that prefix.
#define SERVER "Database Server Error: violation of "
// The closing quote after the name is part of the compared text, so an entry for FK_DOCS_2 cannot
// match a constraint whose name merely starts that way, such as FK_DOCS_20.
#define FK(name, table) SERVER "FOREIGN KEY constraint \"" name "\" on table \"" table "\""
#define UNQ(name, table)                                                                           \
    SERVER "PRIMARY or UNIQUE KEY constraint \"" name "\" on table \"" table "\""

// Beginnings of server texts, in the order they are tried: a later match overrides an
// earlier one (entry 7 extends entry 6 and must stay after it).
const Entry serverErrors[] = {
    {FK("FK_MOVES_2", "MOVES"), "B1"},
    {FK("FK_DOCS_2", "DOCS"), "B1"},
    {FK("FK_DOCS_4", "DOCS"), "B1"},
    {FK("FK_DOCS_5", "DOCS"), "B1"},
    {FK("FK_MOVES_3", "MOVES"), "B1"},
    {FK("FK_ELEMENT_1", "ELEMENT"), "B4"},
    {FK("FK_ELEMENT_1", "ELEMENT") "\nForeign key reference target does not exist", "B13"},
    {FK("FK_SBORKA_2", "SBORKA"), "B11"},
    {FK("FK_SBORKA_1", "SBORKA"), "B12"},
    {UNQ("PK_ELEMENT", "ELEMENT"), "B3"},
    {UNQ("UNQ1_ELEMENT", "ELEMENT"), "B2"},
    {UNQ("PK_EDIZM", "EDIZM"), "B3"},
    {UNQ("UNQ1_EDIZM", "EDIZM"), "B2"},
    {UNQ("PK_SKLAD", "SKLAD"), "B3"},
    {UNQ("UNQ1_SKLAD", "SKLAD"), "B2"},
    {UNQ("PK_POSTAV", "POSTAV"), "B3"},
    {UNQ("UNQ1_POSTAV", "POSTAV"), "B2"},
    {UNQ("UNQ1_POKUP", "POKUP"), "B14"},
    {UNQ("UNQ1_SOTRUD", "SOTRUD"), "B5"},
    {UNQ("UNQ2_ELEMENT", "ELEMENT"), "B6"},
    {UNQ("UNQ1_USERTAB", "USERTAB"), "B7"},
    {UNQ("UNQ3_ELEMENT", "ELEMENT"), "B8"},
    {UNQ("PK_ANALOG", "ANALOG"), "B9"},
    {UNQ("PK_SBORKA", "SBORKA"), "B10"},
    {UNQ("UNQ_DOCU_NUMBER", "DOCU"), "B15"},
    {UNQ("UNQ_DOCS_NUMBER", "DOCS"), "B16"},
};

/** A reference of our schema: what holds it and which record of what it names. */
struct Reference
{
    const char *constraint;
    const char *holder; // who uses the record, "квитанции"
    const char *field;  // the referring field as the windows call it
};

// Consulted only when serverErrors gives B0, so a constraint already matched there never gets its
// wording from this table. Constraint names are compared as Latin-1, while holder and field are
// read as UTF-8 and may be Russian.
const Reference references[] = {
    {"FK_DOCU_1", "квитанции", "Вид документа"},
    {"FK_DOCU_2", "квитанции", "Рабочий период"},
    {"FK_DOCU_3", "квитанции", "Заказчик"},
    {"FK_DOCU_4", "квитанции", "Приемщик"},
    {"FK_DOCU_5", "квитанции", "Гарантия"},
    {"FK_PMOVES_2", "изделия квитанций", "Изделие"},
    {"FK_PMOVES_3", "изделия квитанций", "Цвет"},
    {"FK_PMOVES_4", "изделия квитанций", "Материал"},
    {"FK_PMOVES_5", "изделия квитанций", "Полупара"},
    {"FK_UMOVES_2", "услуги квитанций", "Услуга"},
    {"FK_USLTOV_1", "сопутствующие товары услуг", "Услуга"},
    {"FK_USLTOV_2", "сопутствующие товары услуг", "Товар"},
    {"FK_TOVAR_1", "товары", "Группа"},
    {"FK_USLUGA_1", "услуги", "Группа"},
    {"FK_PRODUCT_1", "изделия", "Группа"},
    {"FK_USLUGAGR_1", "группы услуг", "Вид документа"},
    {"FK_PRODUCTGR_1", "группы изделий", "Вид документа"},
    {"FK_PRIEMSCHIK_1", "приемщики", "Роль"},
    {"FK_OSTATOK_2", "остатки рабочих периодов", "Товар"},
};

/** A foreign key of ours the tables leave general: what uses the record, or what is gone. */
std::optional<TErrorExplanation> referenceExplanation(const QString &message)
{
    static const QString start =
        QStringLiteral("Database Server Error: violation of FOREIGN KEY constraint \"");
    if (!message.startsWith(start))
        return std::nullopt;
    // Takes the name up to its closing quote: a text that continues with FK_DOCU_3" on table
    // "DOCU" gives FK_DOCU_3. The table name is not checked.
    const QString name = message.mid(start.size()).section(u'"', 0, 0);
    for (const Reference &r : references) {
        if (name != QLatin1String(r.constraint))
            continue;
        const QString field = QString::fromUtf8(r.field);
        // One constraint can fail in two directions. With this phrase, the record being saved
        // points to a missing one: FK_DOCU_3 then says that the choice in "Заказчик" was not
        // found. Without it, a record still in use is being removed, and the answer names
        // квитанции as its user.
        if (message.contains(QLatin1String("Foreign key reference target does not exist")))
            return TErrorExplanation{
                QStringLiteral("C3"),
                QStringLiteral("Запись, выбранная в поле \"%1\", не найдена: ее удалили или "
                               "изменили, возможно, на другом рабочем месте.")
                    .arg(field),
                QStringLiteral("Рекомендация: Выберите в поле \"%1\" другое значение и "
                               "сохраните еще раз.")
                    .arg(field)};
        return TErrorExplanation{
            QStringLiteral("C3"),
            QStringLiteral("Ошибка ссылки. Эту запись используют %1 (поле \"%2\").")
                .arg(QString::fromUtf8(r.holder), field),
            QStringLiteral("Рекомендация: Чтобы удалить запись, сначала замените ее в них или "
                           "удалите их.")};
    }
    return std::nullopt;
}

#undef UNQ
#undef FK
#undef SERVER

/** The database's own text of a refusal to touch a closed working period; empty for any
    other error. The server gives the exception's name on one line and its text on the next. */
QString closedPeriodText(const QStringList &lines)
{
    // The name has to be a whole line of its own. If it is found at index 1, the text is taken
    // from index 2; if it is the last line, the result is empty and the error is treated like any
    // other.
    const qsizetype at = lines.indexOf(QStringLiteral("E_PERIOD_CLOSED"));
    return at >= 0 && at + 1 < lines.size() ? lines.at(at + 1) : QString();
}

TErrorExplanation explanationOf(const char *kind)
{
    for (const KindLines &k : kinds) {
        if (qstrcmp(k.kind, kind) == 0)
            return {QString::fromLatin1(k.kind), QString::fromUtf8(k.explanation),
                    QString::fromUtf8(k.recommendation)};
    }
    // Reached only if a kind has no row in kinds. The compiler may assume this never happens, so a
    // new kind must be added to that table together with the entry that uses it.
    Q_UNREACHABLE();
    return {};
}

} // namespace

bool HasPrefix(const QString &text, const QString &start)
{
    return text.startsWith(start, Qt::CaseSensitive);
}

TErrorExplanation ExplainDataError(const QString &text)
{
    // Whole texts are compared, so the order of the entries does not matter and the first match
    // can return at once.
    for (const Entry &e : dataErrors) {
        if (text == QString::fromUtf8(e.text))
            return explanationOf(e.kind);
    }
    return explanationOf("A0");
}

TErrorExplanation ExplainServerError(const QString &text)
{
    const char *kind = "B0";
    // The loop deliberately runs to the end instead of stopping at a match. For FK_ELEMENT_1
    // followed by the line about a missing target, the shorter entry sets B4 and the next one
    // replaces it with B13.
    for (const Entry &e : serverErrors) {
        if (HasPrefix(text, QString::fromUtf8(e.text)))
            kind = e.kind;
    }
    return explanationOf(kind);
}

std::optional<TErrorExplanation> ExplainOwnText(const QString &text)
{
    if (text.startsWith(corv::db::DatabaseError::serverPrefix())) {
        // A specific kind from the table takes precedence: returning nothing here leaves the
        // wording to ExplainServerError. Only a text that stays at B0 is looked up among the
        // references, which may also find nothing.
        if (ExplainServerError(text).Kind != QLatin1String("B0"))
            return std::nullopt;
        return referenceExplanation(text);
    }
    // The cached lists' refusal of a row another workstation changed or deleted meanwhile.
    if (text == corv::data::rowChangedElsewhereText())
        return TErrorExplanation{
            QStringLiteral("C5"),
            QStringLiteral("Запись изменили или удалили на другом рабочем месте, пока она была "
                           "открыта здесь. Изменение не сохранено."),
            QStringLiteral("Рекомендация: Закройте окно, обновите список и внесите изменение "
                           "снова.")};
    return std::nullopt;
}

// The checks run from the most specific to the most general: connection failure, closed period,
// known texts, conflict, and last a Russian message of the program. The first that applies
// decides, so moving one changes which explanation wins.
std::optional<TErrorExplanation> ExplainOwnError(const std::exception_ptr &error,
                                                 const QString &database)
{
    QString message;
    bool conflict = false;
    try {
        // A null error throws nothing and leaves message empty. It then matches none of the later
        // checks and the result is nothing.
        if (error)
            std::rethrow_exception(error);
    } catch (const corv::db::DatabaseError &e) {
        // Remembered here because the exception is out of reach after the catch block, while the
        // conflict is judged only after the text has had its chance to give a better answer.
        conflict = corv::db::isConflict(e);
        const QString headline = corv::db::connectFailureHeadline(e, database);
        if (!headline.isEmpty()) {
            // The headline carries two parts joined by CR LF: the first becomes the explanation,
            // the rest the recommendation. For "A\r\nB" the cut is 1, left(1) gives "A" and mid(3)
            // skips both characters and gives "B".
            const qsizetype cut = headline.indexOf(QStringLiteral("\r\n"));
            return TErrorExplanation{QStringLiteral("C2"), headline.left(cut),
                                     QStringLiteral("Рекомендация: ") + headline.mid(cut + 2)};
        }
        const QString closed = closedPeriodText(e.serverLines());
        if (!closed.isEmpty())
            return TErrorExplanation{
                // The database's own text is shown as the explanation, with overlong lines
                // shortened so that they do not flood the window.
                QStringLiteral("C6"), corv::shortenLongLines(closed),
                QStringLiteral("Рекомендация: Введённое осталось в окне, его можно скопировать. "
                               "Укажите дату открытого периода или попросите администратора "
                               "открыть период.")};
        message = e.message();
    } catch (const corv::data::DataError &e) {
        message = e.message();
    } catch (...) {
        // Errors of other types are not explained here at all, even when their text is Russian.
        return std::nullopt;
    }
    if (auto own = ExplainOwnText(message))
        return own;
    const bool server = message.startsWith(corv::db::DatabaseError::serverPrefix());
    // A conflict is reported only for a server text the table leaves general; a violation with its
    // own kind keeps its more exact explanation.
    if (server && ExplainServerError(message).Kind == QLatin1String("B0")) {
        if (conflict)
            return TErrorExplanation{
                QStringLiteral("C4"),
                QStringLiteral("Запись в это же время изменяют на другом рабочем месте."),
                QStringLiteral("Рекомендация: Повторите действие; если запись изменили, "
                               "откройте ее заново.")};
    }
    // A single Cyrillic letter is enough to count as Russian, which is why the next condition has
    // to sort out mixed texts.
    const bool russian = std::any_of(message.cbegin(), message.cend(),
                                     [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
    // "Field 'Код' must have a value" contains Cyrillic but is a known data-layer text of kind A3,
    // so it is left to its table. Server texts are excluded too, since names or values inside them
    // may be Russian.
    if (server || !russian || ExplainDataError(message).Kind != QLatin1String("A0"))
        return std::nullopt;
    return TErrorExplanation{QStringLiteral("C1"), corv::shortenLongLines(message),
                             QString::fromUtf8(GENERAL_RECOMMENDATION_TEXT)};
}

// The error is appended in full, without the shortening applied to the explanations, so the
// details keep everything the message said.
QString OriginalErrorText(const QString &text)
{
    return QStringLiteral("Внутреннее сообщение об ошибке:\r\n") + QString(58, QLatin1Char('-')) +
           QStringLiteral("\r\n") + text;
}
