#pragma once

#include "core/AppError.h"

#include <QString>

/**
 * The builder behind a window's global (TGlobalWindow), apart from the window's class so the
 * application object can hold every one of them in one list. Constant-initialised: a global
 * is usable before any dynamic initialisation has run.
 */
class TGlobalWindowBuilder
{
public:
    using Build = void (*)(void *context);

    constexpr TGlobalWindowBuilder() = default;
    TGlobalWindowBuilder(const TGlobalWindowBuilder &) = delete;
    TGlobalWindowBuilder &operator=(const TGlobalWindowBuilder &) = delete;

    /** How the window is made on first use; an empty `build` makes nothing more. */
    void setBuilder(Build build, void *context)
    {
        m_build = build;
        m_context = context;
    }

protected:
    /** Runs the builder once at a time: a constructor that asks for its own window gets none. */
    void buildOnce() const
    {
        if (!m_build || m_building)
            return;
        m_building = true;
        try {
            m_build(m_context);
        } catch (...) {
            m_building = false;
            throw;
        }
        m_building = false;
    }

private:
    Build m_build = nullptr;
    void *m_context = nullptr;
    mutable bool m_building = false;
};

/**
 * A global window pointer of the run (`frmDocu`, `frmBookTovar`) whose window may be built on
 * first use: reading it (`frmDocu->…`, `if (!frmDocu)`) makes the window through the builder the
 * application object set, when it does not exist yet. Without a builder it is a plain pointer.
 * The window itself sets and clears it (TGlobalPointer).
 */
template <class T> class TGlobalWindow : public TGlobalWindowBuilder
{
public:
    constexpr TGlobalWindow() = default;

    /** The window, made now when it is not yet; null when it cannot be. */
    T *get() const
    {
        if (!m_object)
            buildOnce();
        return m_object;
    }
    operator T *() const { return get(); }
    T *operator->() const
    {
        T *object = get();
        if (!object)
            throw corv::AppError(QStringLiteral("Окно программы не создано."));
        return object;
    }
    T &operator*() const { return *operator->(); }
    /** The window if it exists, never making it. */
    T *existing() const { return m_object; }
    /** The slot its window's TGlobalPointer sets. */
    T *&slot() { return m_object; }

private:
    T *m_object = nullptr;
};

/**
 * Holds a global pointer of the run (`frmDocu`, `DM`, `frReport`) for as long as its object
 * lives: a member of the object, named with the pointer it sets. The newest object of a class
 * takes the pointer, so a stand-in that a test makes replaces the program's window; an object's
 * end clears the pointer only while it still names that object, so the pointer never names an
 * object that is gone.
 */
template <class T> class TGlobalPointer
{
public:
    TGlobalPointer(T *&global, T *self) : m_global(global), m_self(self) { m_global = m_self; }
    TGlobalPointer(TGlobalWindow<T> &global, T *self) : TGlobalPointer(global.slot(), self) {}
    ~TGlobalPointer()
    {
        if (m_global == m_self)
            m_global = nullptr;
    }
    TGlobalPointer(const TGlobalPointer &) = delete;
    TGlobalPointer &operator=(const TGlobalPointer &) = delete;

private:
    T *&m_global;
    T *const m_self;
};
