#pragma once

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
