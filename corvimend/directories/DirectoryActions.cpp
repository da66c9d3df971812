/*
 * Connects the menu actions of the flat directories to their windows, each run modally, and gives
 * the directory windows their help routine.
 */
#include "DirectoryActions.h"

#include "BookColor.h"
#include "BookComment.h"
#include "BookMaterial.h"
#include "BookOperator.h"
#include "BookZakazch.h"
#include "journal/Main.h"

#include <QAction>

void WireFlatDirectories(TfrmMain &main)
{
    // The handlers read the window pointers when an action is triggered, not while wiring. The
    // button is hidden on each call because the window is shared and keeps its state.
    main.SetActionHandler(main.acBookZakazch, [] {
        // From the menu the customers are maintained, not picked.
        frmBookZakazch->acEnter->setVisible(false);
        frmBookZakazch->exec();
    });
    main.SetActionHandler(main.acBookColor, [] { frmBookColor->exec(); });
    main.SetActionHandler(main.acBookMaterial, [] { frmBookMaterial->exec(); });
    main.SetActionHandler(main.acBookComment, [] { frmBookComment->exec(); });
    main.SetActionHandler(main.acBookOperator, [] { frmBookOperator->exec(); });
    // A static member: one assignment serves all directory windows, the grouped ones included.
    TfrmBookSimple::HelpRoutine = HelpContext;
}
