#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class TfrmMain;
class TDM;
class TGlobalWindowBuilder;
template <class T> class TGlobalWindow;

/**
 * The windows, the data module and the report objects of one run. What the start and the
 * sign-in need is made at once, in the order their constructors and wiring need; every other
 * window is made when first asked for (its global or window()). Either way make() records it,
 * and the teardown destroys in the reverse order of that record (the main window first). The
 * program and the tests build the application the same way through this object. The global
 * pointers (`frmMain`, `DM`, `frmDocu`, …) stay: each object holds its own while it exists
 * (TGlobalPointer).
 */
class TCorvimendApp
{
public:
    /**
     * Makes what the start needs and records how every other window is made. `settingsPath`
     * is the settings file the main window and the connection options are read from; empty
     * means the program's usual one.
     */
    explicit TCorvimendApp(const QString &settingsPath = QString());
    /* Defined in the .cpp, where the window headers are included: unique_ptr can delete only a
       complete type, so an inline or defaulted destructor here would not compile for users of this
       header. */
    ~TCorvimendApp();

    /* One object owns the windows. Declaring the copy operations deleted also keeps the compiler
       from supplying move operations, so the owner cannot be moved either. */
    TCorvimendApp(const TCorvimendApp &) = delete;
    TCorvimendApp &operator=(const TCorvimendApp &) = delete;

    /** The operator signs in after every successful connect (the program; tests choose). */
    void wireSignIn();

    /**
     * The run's object of class W (`window<TfrmDocu>()`), made now when it is one of those made
     * on first use; throws when the run has none.
     */
    template <class W> W &window() { return *static_cast<W *>(find(typeid(W *))); }
    TfrmMain &main() { return window<TfrmMain>(); }
    TDM &dm() { return window<TDM>(); }
    /** Makes every window not made yet (the gallery opens each one). */
    void makeAll();

private:
    void build(const QString &settingsPath);
    /** Destroys what was made: the main window first, then the rest in reverse. */
    void teardown();
    /** Makes an object of the run and records it for window() and the teardown. */
    template <class W, class... Args> W &make(Args &&...args);
    /**
     * Records how W is made when first asked for: `build` makes it through make() and joins it
     * to the windows it works with; without one, make<W>() alone.
     */
    template <class W> void later(TGlobalWindow<W> &global, std::function<void()> build);
    template <class W> void later(TGlobalWindow<W> &global);
    /** The builder a global calls: makes the recorded window of that type. */
    template <class W> static void buildLater(void *app);
    void makeLater(const std::type_info &type);
    void *find(const std::type_info &type);

    struct Made
    {
        const std::type_info &type;
        std::shared_ptr<void> object;
    };
    struct Later
    {
        const std::type_info &type;
        TGlobalWindowBuilder *global;
        std::function<void()> build;
    };
    /** In the order of their making, which the teardown reverses. */
    std::vector<Made> m_made;
    std::vector<Later> m_later;
};
