#include "Memos.h"

#include <QFile>
#include <QHash>

// The scripts live in a static library: their resource must be registered by hand.
static void initScriptResource()
{
    Q_INIT_RESOURCE(scripts);
}

namespace basemover::Memos {

namespace {

QStringList load(const QString &name)
{
    initScriptResource();
    QFile f(QStringLiteral(":/basemover2/scripts/") + name + QStringLiteral(".sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    text.remove(u'\r');
    // The file's final line break ends its last line; it is not a line of its own.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

} // namespace

const QStringList &Script(const QString &name)
{
    static QHash<QString, QStringList> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, load(name));
    return *it;
}

} // namespace basemover::Memos
