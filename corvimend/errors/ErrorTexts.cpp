#include "ErrorTexts.h"

#include "core/ShortText.h"
#include "data/DataError.h"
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

#define GENERAL_RECOMMENDATION_TEXT                                                                \
    "Для более подробной информации нажмите кнопку \"Дополнительно >>\"."
#define GENERAL_RECOMMENDATION GENERAL_RECOMMENDATION_TEXT
#define REQUIRED(field)                                                                            \
    "Поле \"" field "\" не должно быть пустым.", "Рекомендация: Заполните поле \"" field "\"."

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
};

#undef REQUIRED

struct Entry
{
    const char *text;
    const char *kind;
};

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

#define SERVER "Database Server Error: violation of "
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
};

#undef UNQ
#undef FK
#undef SERVER

/** The database's own text of a refusal to touch a closed working period; empty for any
    other error. The server gives the exception's name on one line and its text on the next. */
QString closedPeriodText(const QStringList &lines)
{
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
    for (const Entry &e : dataErrors) {
        if (text == QString::fromUtf8(e.text))
            return explanationOf(e.kind);
    }
    return explanationOf("A0");
}

TErrorExplanation ExplainServerError(const QString &text)
{
    const char *kind = "B0";
    for (const Entry &e : serverErrors) {
        if (HasPrefix(text, QString::fromUtf8(e.text)))
            kind = e.kind;
    }
    return explanationOf(kind);
}

std::optional<TErrorExplanation> ExplainOwnError(const std::exception_ptr &error,
                                                 const QString &database)
{
    QString message;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const corv::db::DatabaseError &e) {
        const QString headline = corv::db::connectFailureHeadline(e, database);
        if (!headline.isEmpty()) {
            const qsizetype cut = headline.indexOf(QStringLiteral("\r\n"));
            return TErrorExplanation{QStringLiteral("C2"), headline.left(cut),
                                     QStringLiteral("Рекомендация: ") + headline.mid(cut + 2)};
        }
        const QString closed = closedPeriodText(e.serverLines());
        if (!closed.isEmpty())
            return TErrorExplanation{
                QStringLiteral("C3"), corv::shortenLongLines(closed),
                QStringLiteral("Рекомендация: Введённое осталось в окне, его можно скопировать. "
                               "Укажите дату открытого периода или попросите администратора "
                               "открыть период.")};
        message = e.message();
    } catch (const corv::data::DataError &e) {
        message = e.message();
    } catch (...) {
        return std::nullopt;
    }
    const bool server = message.startsWith(corv::db::DatabaseError::serverPrefix());
    const bool russian = std::any_of(message.cbegin(), message.cend(),
                                     [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
    if (server || !russian || ExplainDataError(message).Kind != QLatin1String("A0"))
        return std::nullopt;
    return TErrorExplanation{QStringLiteral("C1"), corv::shortenLongLines(message),
                             QString::fromUtf8(GENERAL_RECOMMENDATION_TEXT)};
}

QString OriginalErrorText(const QString &text)
{
    return QStringLiteral("Внутреннее сообщение об ошибке:\r\n") + QString(58, QLatin1Char('-')) +
           QStringLiteral("\r\n") + text;
}
