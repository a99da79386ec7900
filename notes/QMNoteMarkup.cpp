// SPDX-License-Identifier: MIT
#include "QMNoteMarkup.h"

#include <cstring>

// Packs a note's markup into one block of bytes and reads it back. The Builder gathers the parts
// in growing buffers, which clear() empties without giving up their memory; build() copies them
// one after another behind a header of their counts. part() finds a part again by adding up the
// sizes of those before it, so writing and reading both depend on the order of Part and on
// itemSize.
void QMNoteMarkup::Builder::clear()
{
    clearText();
    m_tags.resize(0);
    m_createDate.resize(0);
    m_lastChangeDate.resize(0);
}

void QMNoteMarkup::Builder::clearText()
{
    m_runs.clear();
    m_links.clear();
    m_uris.resize(0);
    m_lineDepths.resize(0);
    m_rightToLeftLines.resize(0);
}

// Adds up capacities, not sizes, so what clear() keeps is counted too.
qsizetype QMNoteMarkup::Builder::room() const
{
    return qsizetype(m_runs.capacity() * sizeof(Run) + m_links.capacity() * sizeof(StoredLink)) + m_uris.capacity()
         + m_lineDepths.capacity() + m_rightToLeftLines.capacity() + m_tags.capacity() + m_createDate.capacity()
         + m_lastChangeDate.capacity();
}

qsizetype QMNoteMarkup::Builder::addLink(LinkKind kind, QByteArrayView uri)
{
    m_uris.append(uri);
    // Only the end is stored: a first address of 3 bytes ends at 3, and a second link without one
    // also ends at 3, which reads as empty. The size after the push is the id, so ids start at 1
    // and 0 stays free for no link.
    m_links.push_back({quint32(m_uris.size()), kind});
    return qsizetype(m_links.size());
}

bool QMNoteMarkup::Builder::linkHasUri(qsizetype id) const
{
    const std::size_t index = std::size_t(id - 1);
    return m_links[index].uriEnd > (index == 0 ? 0 : m_links[index - 1].uriEnd);
}

void QMNoteMarkup::Builder::setLineDepth(qsizetype line, int depth)
{
    if (m_lineDepths.size() <= line) {
        m_lineDepths.resize(line + 1, '\0');
    }
    m_lineDepths[line] = char(depth);
}

void QMNoteMarkup::Builder::setRightToLeft(qsizetype line)
{
    if (m_rightToLeftLines.size() <= line) {
        m_rightToLeftLines.resize(line + 1, '\0');
    }
    m_rightToLeftLines[line] = 1;
}

void QMNoteMarkup::Builder::addTag(QByteArrayView tag)
{
    m_tags.append(tag);
    m_tags.append('\0');
}

void QMNoteMarkup::Builder::setCreateDate(QByteArrayView date)
{
    m_createDate.resize(0);
    m_createDate.append(date);
}

void QMNoteMarkup::Builder::setLastChangeDate(QByteArrayView date)
{
    m_lastChangeDate.resize(0);
    m_lastChangeDate.append(date);
}

std::shared_ptr<const QMNoteMarkup> QMNoteMarkup::Builder::build() const
{
    const Counts counts = {quint32(m_runs.size()),       quint32(m_links.size()),
                           quint32(m_lineDepths.size()), quint32(m_rightToLeftLines.size()),
                           quint32(m_uris.size()),       quint32(m_tags.size()),
                           quint32(m_createDate.size()), quint32(m_lastChangeDate.size())};
    // Must list the parts in the same order as the counts above, which is that of Part.
    const void *parts[PartCount]
        = {m_runs.data(),      m_links.data(),     m_lineDepths.constData(), m_rightToLeftLines.constData(),
           m_uris.constData(), m_tags.constData(), m_createDate.constData(), m_lastChangeDate.constData()};
    std::size_t size = sizeof(Counts);
    for (int p = 0; p < PartCount; ++p) {
        size += counts[p] * itemSize[p];
    }
    // Left uninitialized because the header and the parts fill exactly these bytes.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    char *at = bytes.data();
    std::memcpy(at, counts, sizeof(Counts));
    at += sizeof(Counts);
    for (int p = 0; p < PartCount; ++p) {
        const std::size_t partSize = counts[p] * itemSize[p];
        // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
        if (partSize > 0) {
            std::memcpy(at, parts[p], partSize);
        }
        at += partSize;
    }
    return std::make_shared<const QMNoteMarkup>(Block(std::move(bytes)));
}

const char *QMNoteMarkup::part(Part p) const
{
    std::size_t offset = sizeof(Counts);
    // With 2 runs and 1 link, the line depths start at 32 + 2 * 8 + 1 * 8 = 56.
    for (int before = 0; before < p; ++before) {
        offset += std::size_t(count(Part(before))) * itemSize[before];
    }
    return m_bytes.constData() + offset;
}

QMNoteMarkup::Link QMNoteMarkup::link(qsizetype id) const
{
    const auto *links = reinterpret_cast<const Builder::StoredLink *>(part(Links));
    // Ids count from 1, so the link before this one is at id - 2; the first starts at 0.
    const quint32 start = id > 1 ? links[id - 2].uriEnd : 0;
    const Builder::StoredLink &link = links[id - 1];
    return {link.kind, link.uriEnd > start ? QString::fromUtf8(part(Uris) + start, link.uriEnd - start) : QString()};
}

QStringList QMNoteMarkup::tags() const
{
    QStringList tags;
    const QByteArrayView all(part(Tags), count(Tags));
    for (qsizetype start = 0; start < all.size();) {
        // Found for each tag, since addTag() ends every one with a zero byte: "a" and "bc" take 5
        // bytes and start at 0 and 2.
        const qsizetype end = all.indexOf('\0', start);
        tags.append(QString::fromUtf8(all.sliced(start, end - start)));
        start = end + 1;
    }
    return tags;
}
