#pragma once

#include <QString>
#include <memory>
#include <typeinfo>
#include <vector>

class TfrmMain;
class TDM;

/**
 * The windows, the data module and the report objects of one run: made in the order their
 * constructors and wiring need, each through make(), which records it; destroyed in the
 * reverse order of that record (the main window first). The program and the tests build the
 * application the same way through this object. The global pointers (`frmMain`, `DM`,
 * `frmDocu`, …) stay: each object holds its own while it exists (TGlobalPointer).
 */
class TCorvimendApp
{
public:
    /**
     * Creates every window. `settingsPath` is the settings file the main window and the
     * connection options are read from; empty means the program's usual one.
     */
    explicit TCorvimendApp(const QString &settingsPath = QString());
    ~TCorvimendApp();

    TCorvimendApp(const TCorvimendApp &) = delete;
    TCorvimendApp &operator=(const TCorvimendApp &) = delete;

    /** The operator signs in after every successful connect (the program; tests choose). */
    void wireSignIn();

    /** The run's object of class W (`window<TfrmDocu>()`); throws when it was not made. */
    template <class W> W &window() const { return *static_cast<W *>(find(typeid(W *))); }
    TfrmMain &main() const { return window<TfrmMain>(); }
    TDM &dm() const { return window<TDM>(); }

private:
    void build(const QString &settingsPath);
    /** Destroys what was made: the main window first, then the rest in reverse. */
    void teardown();
    /** Makes an object of the run and records it for window() and the teardown. */
    template <class W, class... Args> W &make(Args &&...args);
    void *find(const std::type_info &type) const;

    struct Made
    {
        const std::type_info &type;
        std::shared_ptr<void> object;
    };
    std::vector<Made> m_made;
};
