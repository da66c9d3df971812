#pragma once

#include "core/Decimal.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace corv::report {

/** Rows a master data band prints: field names, texts for print and values for totals. */
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;
    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    /** Index of a field, letter case ignored; -1 when there is none. */
    int fieldIndex(const QString &name) const;
    /** Text of the field as a list shows it. */
    virtual QString text(int row, int field) const = 0;
    /** Raw value, used by totals (corv::Decimal, numbers). */
    virtual QVariant value(int row, int field) const = 0;
};

/** Rows held in memory; for reports built by the program and for tests. */
class TableDataSource : public ReportDataSource
{
public:
    explicit TableDataSource(QStringList fields) : m_fields(std::move(fields)) {}
    void addRow(QVariantList row) { m_rows.append(std::move(row)); }
    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fields; }
    QString text(int row, int field) const override;
    QVariant value(int row, int field) const override { return m_rows[row].value(field); }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

/**
 * A variable request: the engine puts its own value (or an invalid QVariant) in value, and the
 * handler may replace it; names it does not know it leaves untouched.
 */
using VariableHandler = std::function<void(const QString &name, QVariant &value)>;

/** Data sources, the engine's own variables and the program's variable handler. */
class ReportData
{
public:
    /** Registers a source under a name (letter case ignored); the source is not owned. */
    void setSource(const QString &name, const ReportDataSource *source);
    const ReportDataSource *source(const QString &name) const;
    /** Names of the registered sources as they were registered, sorted (the designer lists them).
     */
    QStringList sourceNames() const;

    void setVariable(const QString &name, const QVariant &value) { m_variables[name] = value; }
    void clearVariables() { m_variables.clear(); }
    void setHandler(VariableHandler handler) { m_handler = std::move(handler); }

    /** Value of a variable: the engine's own list first, then the handler's answer. */
    QVariant variable(const QString &name) const;

private:
    QHash<QString, const ReportDataSource *> m_sources; // keys lower-cased
    QHash<QString, QString> m_sourceNames;              // lower-cased -> as registered
    QHash<QString, QVariant> m_variables;
    VariableHandler m_handler;
};

/** Text of a value as a report prints it: Decimals with their scale, dates as dd.MM.yyyy. */
QString valueText(const QVariant &value);
/**
 * An exact amount as people read it in the current locale: digits grouped by thousands and
 * the locale's decimal separator ("1 234,50" in Russian).
 */
QString decimalText(const corv::Decimal &value);

} // namespace corv::report
