#pragma once

#include <QtGlobal>
#include <cstdint>
#include <cstring>
#include <vector>

namespace corv::data::detail {

/**
 * Memory of the rows of the lists, from slabs by size (steps of 8 bytes) without an allocator
 * header a block; a freed block serves the next one of its size. Slabs stay with the thread.
 */
void *takeBlock(size_t bytes);
void giveBlock(void *block, size_t bytes);

/** A standard allocator over takeBlock(), for the rows and their shared counts. */
template <typename T> struct SlabAllocator
{
    using value_type = T;
    SlabAllocator() = default;
    template <typename U> SlabAllocator(const SlabAllocator<U> &) {}
    T *allocate(size_t n) { return static_cast<T *>(takeBlock(n * sizeof(T))); }
    void deallocate(T *p, size_t n) { giveBlock(p, n * sizeof(T)); }
    template <typename U> bool operator==(const SlabAllocator<U> &) const { return true; }
};

/**
 * Where each column's slot lies in a row's block: 4 bytes for the columns whose values fit
 * (whole numbers of an Integer field, dates, times, flags), 8 for the others. One a list,
 * shared by its rows; it changes only while the list holds no row.
 */
struct CellsLayout
{
    std::vector<quint16> offset;
    std::vector<quint8> width; // 4 or 8
    int count = 0;
    int words = 0;     // 64-bit words of each of the two flag sets
    int slotBytes = 0; // rounded up to 8

    /** Lays out columns of these widths. */
    explicit CellsLayout(const std::vector<quint8> &widths);
    bool sameAs(const CellsLayout &other) const { return width == other.width; }
};

/**
 * The values of one row in compact form: a slot per data column and two flags, null and
 * boxed (the slot then indexes the list's pool of irregular values). What a slot means
 * follows the column's type (CachedList::Impl::get); a 4-byte slot reads back sign-extended.
 * Implicitly shared: the values as read and as edited share one block until one side
 * changes.
 */
class Cells
{
public:
    Cells() = default;
    /** Every slot null. */
    explicit Cells(const CellsLayout *layout);
    Cells(const Cells &other) : m_block(other.m_block) { ref(); }
    Cells(Cells &&other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    Cells &operator=(const Cells &other)
    {
        Cells copy(other);
        std::swap(m_block, copy.m_block);
        return *this;
    }
    Cells &operator=(Cells &&other) noexcept
    {
        std::swap(m_block, other.m_block);
        return *this;
    }
    ~Cells() { deref(); }

    bool isEmpty() const { return !m_block; }
    int size() const { return m_block ? m_block->layout->count : 0; }
    bool isNull(int i) const { return !m_block || testFlag(i, 0); }
    bool isBoxed(int i) const { return m_block && testFlag(i, 1); }
    quint64 slot(int i) const
    {
        const CellsLayout &l = *m_block->layout;
        const unsigned char *p = m_block->bytes + l.offset[size_t(i)];
        if (l.width[size_t(i)] == 4) {
            qint32 v;
            std::memcpy(&v, p, 4);
            return quint64(qint64(v));
        }
        quint64 v;
        std::memcpy(&v, p, 8);
        return v;
    }

    void setNull(int i) { set(i, 0, true, false); }
    /** A 4-byte slot keeps the low 32 bits: the caller stores only what fits. */
    void set(int i, quint64 slot, bool boxed = false) { set(i, slot, false, boxed); }
    /** Whether both share one block (then every value is the same). */
    bool sharesWith(const Cells &other) const { return m_block == other.m_block; }

private:
    struct Block
    {
        int ref;
        /** Its own size: it is given back without its layout, which may be gone by then. */
        quint32 size;
        const CellsLayout *layout;
        // the slots, then the null flags, then the boxed flags (one bit a column each)
        alignas(8) unsigned char bytes[8];
    };
    const quint64 *flags(int which) const
    {
        const CellsLayout &l = *m_block->layout;
        return reinterpret_cast<const quint64 *>(m_block->bytes + l.slotBytes) + which * l.words;
    }
    bool testFlag(int i, int which) const { return (flags(which)[i / 64] >> (i % 64)) & 1; }
    void set(int i, quint64 slot, bool null, bool boxed);
    void ref()
    {
        if (m_block)
            ++m_block->ref;
    }
    void deref();
    void detach();
    static Block *allocate(const CellsLayout *layout);
    static size_t blockBytes(const CellsLayout *layout);

    Block *m_block = nullptr;
};

} // namespace corv::data::detail
