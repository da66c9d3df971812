/*
 * Shows a database error as an explanation with a recommendation, and keeps the technical text in
 * a lower panel that one button opens and closes. Three entry methods differ in where the
 * explanation comes from, but each collapses the window and then fills it through ShowTexts. Two
 * of them use the text stored by SetError, which therefore has to be called first; Message2 works
 * on its argument.
 */
#include "ErrorDB.h"

#include "ErrorPicture.h"
#include "ErrorTexts.h"
#include "core/ShortText.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The two captions are also the state of the lower panel: btnMoreClick compares the button's text
// with them, so no other code may give the button a different caption.
const QString moreCaption = QStringLiteral("Дополнительно >>");
const QString lessCaption = QStringLiteral("Убрать <<");
int windowWidth()
{
    return corv::ui::scaled(520);
}

/** Room for `lines` lines of the memo's font without scrolling. */
int memoHeight(const QPlainTextEdit *memo, int lines)
{
    // Frame and document margin count twice, for top and bottom. With a line spacing of 16, no
    // frame and a margin of 4, six lines need 6 * 16 + 8 = 104 pixels.
    const int margins = 2 * (memo->frameWidth() + int(memo->document()->documentMargin()));
    return lines * memo->fontMetrics().lineSpacing() + margins;
}

} // namespace

TfrmErrorDB *frmErrorDB = nullptr;

TfrmErrorDB::TfrmErrorDB(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmErrorDB"));
    setWindowTitle(QStringLiteral("Ошибка"));

    PanelMain = new QFrame(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    imgError = ErrorPicture(PanelMain);

    MemoMes = new QPlainTextEdit(PanelMain);
    MemoMes->setObjectName(QStringLiteral("MemoMes"));
    MemoMes->setAccessibleName(QStringLiteral("Описание ошибки"));
    MemoMes->setReadOnly(true);
    MemoMes->setFrameShape(QFrame::NoFrame);
    QFont bold = MemoMes->font();
    bold.setBold(true);
    MemoMes->setFont(bold);
    SetWindowColour(MemoMes);
    // The height is taken after the bold font and the missing frame are set, since memoHeight
    // measures both.
    MemoMes->setFixedHeight(memoHeight(MemoMes, 6));

    btnMore = new QPushButton(moreCaption, PanelMain);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnMore->setAutoDefault(false);
    btnOk = new QPushButton(corv::ui::OkCaption, PanelMain);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);

    auto *mainLayout = new QGridLayout(PanelMain);
    mainLayout->addWidget(imgError, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    mainLayout->addWidget(MemoMes, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnMore);
    buttons->addWidget(btnOk);
    mainLayout->addLayout(buttons, 1, 0, 1, 2);
    mainLayout->setColumnStretch(1, 1);
    // The size is fixed once the layout is filled, as sizeHint depends on its contents.
    // btnMoreClick later adds up these fixed panel heights to size the window.
    PanelMain->setFixedSize(windowWidth(), PanelMain->sizeHint().height());

    PanelMore = new QFrame(this);
    PanelMore->setObjectName(QStringLiteral("PanelMore"));
    MemoOriginal = new QPlainTextEdit(PanelMore);
    MemoOriginal->setObjectName(QStringLiteral("MemoOriginal"));
    MemoOriginal->setAccessibleName(QStringLiteral("Внутреннее сообщение об ошибке"));
    MemoOriginal->setReadOnly(true);
    SetWindowColour(MemoOriginal);
    MemoOriginal->setFixedHeight(memoHeight(MemoOriginal, 8));
    auto *moreLayout = new QVBoxLayout(PanelMore);
    moreLayout->addWidget(MemoOriginal);
    PanelMore->setFixedSize(windowWidth(), PanelMore->sizeHint().height());

    // The panels fill the window exactly: its height is one panel or both.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelMain);
    layout->addWidget(PanelMore);
    layout->addStretch();

    connect(btnMore, &QPushButton::clicked, this, corv::ui::guarded([this] { btnMoreClick(); }));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    Collapse();
}

TfrmErrorDB::~TfrmErrorDB() = default;

void TfrmErrorDB::btnMoreClick()
{
    // The caption names what the next click does, so the "more" caption means that the panel is
    // closed now.
    if (btnMore->text() == moreCaption) {
        btnMore->setText(lessCaption);
        setFixedSize(windowWidth(), PanelMain->height() + PanelMore->height());
        PanelMore->show();
    } else {
        btnMore->setText(moreCaption);
        setFixedSize(windowWidth(), PanelMain->height());
        PanelMore->hide();
    }
}

void TfrmErrorDB::Collapse()
{
    // Setting the "less" caption first forces btnMoreClick into its closing branch, whatever state
    // the window was in.
    btnMore->setText(lessCaption);
    btnMoreClick();
}

void TfrmErrorDB::ShowTexts(const QString &explanation, const QString &recommendation,
                            const QString &original)
{
    MemoMes->clear();
    // A huge value inside a message would take minutes to lay out; the details keep it whole.
    MemoMes->appendPlainText(corv::shortenLongLines(explanation));
    // appendPlainText starts a new paragraph, so the recommendation stands below the explanation.
    MemoMes->appendPlainText(recommendation);
    MemoOriginal->setPlainText(OriginalErrorText(original));
}

void TfrmErrorDB::Message1()
{
    Collapse();
    // Explains whatever SetError stored last; the same text goes to the details panel.
    const TErrorExplanation e = ExplainDataError(m_errorText);
    ShowTexts(e.Explanation, e.Recommendation, m_errorText);
}

void TfrmErrorDB::Message2(const QString &text)
{
    Collapse();
    // The ExplainOwnText lookup has precedence, and the server explanation is used only when it
    // finds nothing. The stored error is not changed, so ErrorText() still returns the earlier
    // one.
    const std::optional<TErrorExplanation> own = ExplainOwnText(text);
    const TErrorExplanation e = own ? *own : ExplainServerError(text);
    ShowTexts(e.Explanation, e.Recommendation, text);
}

void TfrmErrorDB::ShowExplanation(const TErrorExplanation &explanation)
{
    Collapse();
    // The details come from the stored error and not from the given explanation, so both must
    // belong to the same failure.
    ShowTexts(explanation.Explanation, explanation.Recommendation, m_errorText);
}

void TfrmErrorDB::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window is reused and would keep the focus where it was left; this puts it on OK at each
    // showing.
    btnOk->setFocus();
}
