/*
 * Connects the main window's directory actions, and the "..." buttons of the line dialogs, to the
 * directory windows. One window serves both uses: its acEnter action is shown for picking and
 * hidden for maintenance. The handlers capture nothing and use the global windows when they run.
 * Since exec blocks until the window closes, a picker can set the window up, read the choice and
 * put it back within one function.
 */
#include "DirectoryActions.h"

#include "directories/BookColor.h"
#include "directories/BookComment.h"
#include "directories/BookMaterial.h"
#include "directories/BookOperator.h"
#include "directories/BookProduct.h"
#include "directories/BookTovar.h"
#include "directories/BookUsluga.h"
#include "directories/BookZakazch.h"
#include "help/HelpContext.h"
#include "journal/Main.h"
#include "orders/Usluga.h"
#include "stock/Tovar.h"

#include <QAction>

void WireFlatDirectories(TfrmMain &main)
{
    main.SetActionHandler(main.acBookZakazch, [] {
        // From the menu the customers are maintained, not picked.
        frmBookZakazch->acEnter->setVisible(false);
        frmBookZakazch->exec();
    });
    main.SetActionHandler(main.acBookColor, [] { frmBookColor->exec(); });
    main.SetActionHandler(main.acBookMaterial, [] { frmBookMaterial->exec(); });
    main.SetActionHandler(main.acBookComment, [] { frmBookComment->exec(); });
    main.SetActionHandler(main.acBookOperator, [] { frmBookOperator->exec(); });
    // A static member, so this one assignment serves the directories built on TfrmBookSimple
    // together.
    TfrmBookSimple::HelpRoutine = HelpContext;
}

void WireTreeDirectories(TfrmMain &main)
{
    main.SetActionHandler(main.acBookTovar, [] {
        frmBookTovar->acEnter->setVisible(false);
        frmBookTovar->exec();
    });
    // The goods line dialog's "..." picks from the goods directory.
    TfrmTovar::PickTovar = [](QWidget *) -> std::optional<int> {
        if (!frmBookTovar)
            return std::nullopt;
        frmBookTovar->acEnter->setVisible(true);
        const int result = frmBookTovar->exec();
        // Hidden again before the result is looked at, so it happens after a cancelled choice too.
        frmBookTovar->acEnter->setVisible(false);
        // An empty result means nothing was picked, which keeps a cancel apart from any id.
        if (result != QDialog::Accepted)
            return std::nullopt;
        return frmBookTovar->SelectedId;
    };
    // services and products:
    main.SetActionHandler(main.acBookUsluga, [] {
        // From the menu every kind of order's services is maintained.
        frmBookUsluga->KindDocFilter = 0;
        frmBookUsluga->acEnter->setVisible(false);
        frmBookUsluga->exec();
    });
    main.SetActionHandler(main.acBookProduct, [] {
        frmBookProduct->acEnter->setVisible(false);
        frmBookProduct->exec();
    });
    // The service line dialog's "..." picks among the services of the order's kind.
    TfrmUsluga::PickUsluga = [](QWidget *, int kindDocId) -> std::optional<int> {
        // Set before exec, so the list opens already narrowed. For an order of kind 2 the filter
        // is 2 while the window is open and 0 again afterwards, so the restriction does not stay
        // behind for the next use.
        frmBookUsluga->KindDocFilter = kindDocId;
        frmBookUsluga->acEnter->setVisible(true);
        const int result = frmBookUsluga->exec();
        frmBookUsluga->acEnter->setVisible(false);
        frmBookUsluga->KindDocFilter = 0;
        if (result != QDialog::Accepted)
            return std::nullopt;
        return frmBookUsluga->SelectedId;
    };
}
