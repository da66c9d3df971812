/*
 * Shows the program's help in one window: contents, index and full-text search in tabs on the
 * left, the page on the right. The window starts with empty tabs; OpenCollection loads the
 * collection, hands its engine to the browser and only then fills the tabs and connects them. A
 * choice in a tab, like a topic asked for by the program, ends in the browser's setSource, whose
 * page and pictures come back through loadResource. Searches wait for the index, so Search only
 * stores the text until indexing has finished. Apart from the window, an application-wide event
 * filter turns F1 into a click on the help button of the focused window.
 */
#include "HelpWindow.h"

#include "ui/Scale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmHelp *frmHelp = nullptr;

// The namespace takes the host's place in the address and "doc" is the folder: "index.htm" gives
// host ru.corvimend.help and path /doc/index.htm. Both must match what the collection was built
// with, or no page is found.
QUrl HelpTopicUrl(const QString &topic)
{
    return QUrl(QStringLiteral("qthelp://") + HelpNamespace + QStringLiteral("/doc/") + topic);
}

QVariant THelpBrowser::loadResource(int type, const QUrl &name)
{
    // QTextBrowser cannot read qthelp addresses itself, so the page and whatever it refers to by a
    // relative address are taken from the engine. The type does not matter here, as the engine
    // returns the raw bytes. Other schemes, and calls before setEngine, take the usual way.
    if (m_engine && name.scheme() == QLatin1String("qthelp"))
        return m_engine->fileData(name);
    return QTextBrowser::loadResource(type, name);
}

TfrmHelp::TfrmHelp(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Справка Корвименд"));
    resize(corv::ui::scaled(900, 600));

    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("tabs"));
    browser = new THelpBrowser;
    browser->setObjectName(QStringLiteral("browser"));
    // Links to the web open in the system's browser instead of being loaded into the help page.
    browser->setOpenExternalLinks(true);
    edIndexFilter = new QLineEdit;
    edIndexFilter->setObjectName(QStringLiteral("edIndexFilter"));
    edIndexFilter->setPlaceholderText(QStringLiteral("Искать в указателе"));
    edIndexFilter->setAccessibleName(QStringLiteral("Искать в указателе"));

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(tabs);
    splitter->addWidget(browser);
    // Only the page grows with the window; the tabs keep their width.
    splitter->setStretchFactor(1, 1);
    // 260 + 640 is the window's starting width of 900, so both parts get the size asked for, less
    // the margins and the handle.
    splitter->setSizes({corv::ui::scaled(260), corv::ui::scaled(640)});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter);
}

TfrmHelp::~TfrmHelp() = default;

bool TfrmHelp::OpenCollection(const QString &collectionFile)
{
    // The absolute path makes two spellings of the same file compare equal in the next test.
    const QString path = QFileInfo(collectionFile).absoluteFilePath();
    if (m_engine && m_collection == path)
        return true;
    if (m_engine)
        return false; // one collection a run: the program's file does not move
    m_engine = new QHelpEngine(path, this);
    // After a failure the pointer must be null again: the other methods take a set m_engine for an
    // open collection, and a later call may then try again. The path and the browser's engine are
    // set only after success, so neither refers to the deleted engine.
    if (!m_engine->setupData()) {
        delete m_engine;
        m_engine = nullptr;
        return false;
    }
    m_collection = path;
    browser->setEngine(m_engine);

    QHelpContentWidget *contents = m_engine->contentWidget();
    contents->setObjectName(QStringLiteral("twContents"));
    auto *indexPage = new QWidget;
    auto *indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    QHelpIndexWidget *index = m_engine->indexWidget();
    index->setObjectName(QStringLiteral("lvIndex"));
    indexLayout->addWidget(edIndexFilter);
    indexLayout->addWidget(index, 1);
    auto *searchPage = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    QHelpSearchEngine *search = m_engine->searchEngine();
    search->queryWidget()->setObjectName(QStringLiteral("edSearch"));
    search->resultWidget()->setObjectName(QStringLiteral("lvSearchResult"));
    searchLayout->addWidget(search->queryWidget());
    searchLayout->addWidget(search->resultWidget(), 1);
    // Contents must stay the first tab, because ShowContents selects it by index 0.
    tabs->addTab(contents, QStringLiteral("Содержание"));
    tabs->addTab(indexPage, QStringLiteral("Указатель"));
    tabs->addTab(searchPage, QStringLiteral("Поиск"));

    // The topics at once, not a single closed root.
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, contents,
            [contents] { contents->expandToDepth(0); });
    connect(contents, &QHelpContentWidget::linkActivated, this,
            [this](const QUrl &url) { browser->setSource(url); });
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink &link) { browser->setSource(link.url); });
    // A keyword can lead to several pages; the first is shown without asking.
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink> &links) {
                if (!links.isEmpty())
                    browser->setSource(links.first().url);
            });
    connect(edIndexFilter, &QLineEdit::textChanged, index,
            [index](const QString &text) { index->filterIndices(text); });
    // Enter in the filter field acts like activating the current index entry, so the page opens
    // through the two connections above.
    connect(edIndexFilter, &QLineEdit::returnPressed, index,
            &QHelpIndexWidget::activateCurrentItem);
    // The tab's own query goes through Search as well, so it waits for the index just as a search
    // started by the program does.
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, this,
            [this, search] { Search(search->queryWidget()->searchInput()); });
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this,
            [this](const QUrl &url) { browser->setSource(url); });
    // From here on searches run at once. The text that was waiting, if there is one, is searched
    // now.
    connect(search, &QHelpSearchEngine::indexingFinished, this, [this] {
        m_indexing = false;
        m_indexed = true;
        runPendingSearch();
    });
    connect(search, &QHelpSearchEngine::searchingFinished, this, &TfrmHelp::searchFinished);
    return true;
}

void TfrmHelp::bringUp(QWidget *window)
{
    Q_UNUSED(window)
    // Under a modal window nothing else takes input: the help is modal too, until closed.
    const Qt::WindowModality modality =
        QApplication::activeModalWidget() && QApplication::activeModalWidget() != this
            ? Qt::ApplicationModal
            : Qt::NonModal;
    // Qt ignores a change of modality while a window is visible, so it is hidden first and shown
    // again below.
    if (windowModality() != modality) {
        hide();
        setWindowModality(modality);
    }
    show();
    raise();
    activateWindow();
}

void TfrmHelp::ShowTopic(QWidget *window, const QString &topic)
{
    browser->setSource(HelpTopicUrl(topic));
    bringUp(window);
}

void TfrmHelp::ShowContents(QWidget *window)
{
    tabs->setCurrentIndex(0);
    ShowTopic(window, QStringLiteral("index.htm"));
}

QString TfrmHelp::CurrentTopic() const
{
    // Only the last part of the path is returned, without the folder or an anchor:
    // /doc/index.htm#top gives "index.htm".
    return browser->source().fileName();
}

bool TfrmHelp::HasTopic(const QString &topic) const
{
    // The engine returns no data for an unknown address, so an empty page counts as absent too.
    return m_engine && !m_engine->fileData(HelpTopicUrl(topic)).isEmpty();
}

void TfrmHelp::Search(const QString &text)
{
    if (!m_engine)
        return;
    // Only the latest text is kept. If "a" and then "b" are asked for while the index is being
    // built, only "b" is searched. The text must be stored before either branch below, since both
    // rely on runPendingSearch to read it.
    m_pendingSearch = text;
    if (m_indexed) {
        runPendingSearch();
        return;
    }
    // Indexing runs in the background and is started once; further calls meanwhile only replace
    // the waiting text.
    if (!m_indexing) {
        m_indexing = true;
        m_engine->searchEngine()->reindexDocumentation();
    }
}

void TfrmHelp::runPendingSearch()
{
    if (m_pendingSearch.isEmpty())
        return;
    const QString text = m_pendingSearch;
    // Cleared before the search starts, so that another indexingFinished does not repeat it.
    m_pendingSearch.clear();
    m_engine->searchEngine()->search(text);
}

namespace {

/** F1 presses the help button of the window that has the focus. */
class HelpKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only plain F1 counts; with Shift, Ctrl or another modifier the key goes on to the window
        // unchanged.
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1 ||
            static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier)
            return false;
        // The filter is on the application, so it also sees events sent to objects that are not
        // widgets, such as the native window's QWindow. Those pass, and the key is caught when it
        // reaches the focused widget.
        auto *widget = qobject_cast<QWidget *>(watched);
        QWidget *window = widget ? widget->window() : nullptr;
        if (!window || window == frmHelp)
            return false;
        // The names are tried in this order, so BitBtn1 wins when a window has both.
        for (const char *name : {"BitBtn1", "btnHelp"}) {
            const auto buttons = window->findChildren<QAbstractButton *>(QLatin1String(name));
            for (QAbstractButton *button : buttons) {
                // findChildren also goes down into dialogs that are children of this window, so
                // the button's own window is compared. A hidden or disabled button is passed over
                // and the search goes on.
                if (button->window() == window && button->isVisible() && button->isEnabled()) {
                    button->click();
                    return true;
                }
            }
        }
        return false;
    }
};

} // namespace

void InstallHelpKey()
{
    static HelpKeyFilter *filter = nullptr;
    // Further calls do nothing. A call before the application object exists leaves the pointer
    // null, so a later one can still install the filter.
    if (filter || !qApp)
        return;
    filter = new HelpKeyFilter(qApp);
    qApp->installEventFilter(filter);
}
