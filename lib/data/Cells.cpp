#include "data/Cells.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace corv::data::detail {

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
    auto *b = static_cast<Block *>(std::malloc(blockBytes(layout)));
    if (!b)
        throw std::bad_alloc();
    b->ref = 1;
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
        std::free(m_block);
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
