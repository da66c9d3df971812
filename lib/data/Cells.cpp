#include "data/Cells.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace corv::data::detail {

namespace {

/**
 * The blocks of the rows, by size in steps of 8 bytes, carved from slabs of 64 KB: no
 * allocator header a block, and a freed block serves the next one of its size. A list holds
 * one block a row (two while a row is edited), so a million rows save the header a million
 * times. Slabs are kept for the thread's life; a thread of its own pool needs no lock.
 */
class BlockPool
{
public:
    static constexpr size_t MaxBytes = 1024;

    void *take(size_t bytes)
    {
        const size_t k = (bytes + 7) / 8;
        if (void *b = m_free[k]) {
            m_free[k] = *static_cast<void **>(b);
            return b;
        }
        const size_t size = k * 8;
        if (m_left < size) {
            m_next = static_cast<unsigned char *>(std::malloc(SlabBytes));
            if (!m_next)
                throw std::bad_alloc();
            m_left = SlabBytes;
        }
        void *b = m_next;
        m_next += size;
        m_left -= size;
        return b;
    }
    void give(void *b, size_t bytes)
    {
        const size_t k = (bytes + 7) / 8;
        *static_cast<void **>(b) = m_free[k];
        m_free[k] = b;
    }

private:
    static constexpr size_t SlabBytes = 64 * 1024;
    void *m_free[MaxBytes / 8 + 1] = {};
    unsigned char *m_next = nullptr;
    size_t m_left = 0;
};

thread_local BlockPool pool;

} // namespace

void *takeBlock(size_t bytes)
{
    if (bytes > BlockPool::MaxBytes) {
        void *b = std::malloc(bytes);
        if (!b)
            throw std::bad_alloc();
        return b;
    }
    return pool.take(bytes);
}

void giveBlock(void *b, size_t bytes)
{
    if (bytes > BlockPool::MaxBytes)
        std::free(b);
    else
        pool.give(b, bytes);
}

CellsLayout::CellsLayout(const std::vector<quint8> &widths)
    : width(widths), count(int(widths.size())), words((int(widths.size()) + 63) / 64)
{
    // The 8-byte slots first, so that every slot lies on its own alignment.
    offset.assign(widths.size(), 0);
    int at = 0;
    for (const quint8 w : {quint8(8), quint8(4)}) {
        for (size_t i = 0; i < widths.size(); ++i) {
            if (widths[i] == w) {
                offset[i] = quint16(at);
                at += w;
            }
        }
    }
    slotBytes = (at + 7) / 8 * 8;
}

size_t Cells::blockBytes(const CellsLayout *layout)
{
    const size_t payload = size_t(layout->slotBytes) + 2 * 8 * size_t(layout->words);
    return offsetof(Block, bytes) + std::max<size_t>(payload, sizeof(Block::bytes));
}

Cells::Block *Cells::allocate(const CellsLayout *layout)
{
    const size_t bytes = blockBytes(layout);
    auto *b = static_cast<Block *>(takeBlock(bytes));
    b->ref = 1;
    b->size = quint32(bytes);
    b->layout = layout;
    return b;
}

Cells::Cells(const CellsLayout *layout) : m_block(allocate(layout))
{
    std::memset(m_block->bytes, 0, size_t(layout->slotBytes));
    // Every column starts null.
    auto *nulls = reinterpret_cast<quint64 *>(m_block->bytes + layout->slotBytes);
    for (int k = 0; k < layout->words; ++k) {
        nulls[k] = ~quint64(0);
        nulls[layout->words + k] = 0;
    }
}

void Cells::deref()
{
    if (m_block && --m_block->ref == 0)
        giveBlock(m_block, m_block->size);
    m_block = nullptr;
}

void Cells::detach()
{
    if (m_block->ref == 1)
        return;
    Block *copy = allocate(m_block->layout);
    std::memcpy(copy, m_block, blockBytes(m_block->layout));
    copy->ref = 1;
    --m_block->ref;
    m_block = copy;
}

void Cells::set(int i, quint64 slot, bool null, bool boxed)
{
    detach();
    const CellsLayout &l = *m_block->layout;
    unsigned char *p = m_block->bytes + l.offset[size_t(i)];
    if (l.width[size_t(i)] == 4) {
        const auto v = quint32(slot);
        std::memcpy(p, &v, 4);
    } else {
        std::memcpy(p, &slot, 8);
    }
    auto *nulls = reinterpret_cast<quint64 *>(m_block->bytes + l.slotBytes);
    quint64 *boxes = nulls + l.words;
    const quint64 bit = quint64(1) << (i % 64);
    nulls[i / 64] = null ? nulls[i / 64] | bit : nulls[i / 64] & ~bit;
    boxes[i / 64] = boxed ? boxes[i / 64] | bit : boxes[i / 64] & ~bit;
}

} // namespace corv::data::detail
