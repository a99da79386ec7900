// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// What a note says beyond its plain text, for the formats that keep it: the marks and links over
// stretches of the text, the list depth of each line, the tags and the two dates as written.
//
// It refers to the note's text (the UTF-8 bytes the plain-text export writes) by byte offsets, so
// the text is never held twice. A line is what ends at a "\n" of the text. Stretches next to each
// other with the same marks and link are one run: Tomboy closes and reopens marks, so the file
// often holds one bold stretch as two elements.
//
// The window keeps one for every note of the list, so all of it lies in one block of memory,
// made once by a Builder and never changed.
class QMNoteMarkup
{
public:
    enum Mark : quint16 {
        Bold = 1 << 0,
        Italic = 1 << 1,
        Strike = 1 << 2, // "strikethrough" (Tomboy, Gnote) and "strikeout" (tomboy-ng)
        Highlight = 1 << 3,
        Underline = 1 << 4,
        Monospace = 1 << 5,
        Small = 1 << 6,
        Large = 1 << 7,
        Huge = 1 << 8,
        Datetime = 1 << 9,
    };

    enum class LinkKind : quint8 {
        Internal, // to the note whose title is the link's text
        Url, // to `uri`, or to the link's text where `uri` is empty
        Broken, // to a note that no longer exists
    };

    struct Link
    {
        LinkKind kind;
        QString uri; // "link:bugzilla" and "link:evo-mail" name their target here
    };

    struct Run
    {
        quint32 end; // the byte offset in the text where the run ends; it starts where the last one ended
        quint16 marks;
        quint16 link; // 0 for none, else the link's id (see link())
    };

    // Gathers the parts of one note's markup as its parse meets them.
    class Builder
    {
    public:
        // Starts over, keeping the room for the next note's parts.
        void clear();
        // The bytes its parts have room for.
        qsizetype room() const;
        // Starts the text's part over (runs, links, lines), for a later text that replaces it.
        void clearText();
        qsizetype runCount() const { return qsizetype(m_runs.size()); }
        Run &lastRun() { return m_runs.back(); }
        void addRun(const Run &run) { m_runs.push_back(run); }
        // The new link's id; `uri` is UTF-8.
        qsizetype addLink(LinkKind kind, QByteArrayView uri = {});
        qsizetype linkCount() const { return qsizetype(m_links.size()); }
        LinkKind linkKind(qsizetype id) const { return m_links[std::size_t(id - 1)].kind; }
        bool linkHasUri(qsizetype id) const;
        void setLineDepth(qsizetype line, int depth);
        void setRightToLeft(qsizetype line);
        void addTag(QByteArrayView tag);
        void setCreateDate(QByteArrayView date);
        void setLastChangeDate(QByteArrayView date);
        // The markup gathered, in a block of its own.
        std::shared_ptr<const QMNoteMarkup> build() const;

    private:
        friend class QMNoteMarkup;
        struct StoredLink
        {
            quint32 uriEnd; // in the links' addresses, where this link's ends; it starts where the last one ended
            LinkKind kind;
            quint8 unused[3] = {}; // zero, so that equal markups are equal blocks
        };
        std::vector<Run> m_runs;
        std::vector<StoredLink> m_links;
        QByteArray m_uris;
        QByteArray m_lineDepths;
        QByteArray m_rightToLeftLines;
        QByteArray m_tags; // each ended by a zero byte, which no XML text holds
        QByteArray m_createDate;
        QByteArray m_lastChangeDate;
    };

    // The runs in the markup's block.
    class RunList
    {
    public:
        RunList(const Run *runs, qsizetype size)
            : m_runs(runs)
            , m_size(size)
        { }
        qsizetype size() const { return m_size; }
        bool isEmpty() const { return m_size == 0; }
        const Run &operator[](qsizetype i) const { return m_runs[i]; }
        const Run *begin() const { return m_runs; }
        const Run *end() const { return m_runs + m_size; }
        const Run *cbegin() const { return begin(); }
        const Run *cend() const { return end(); }

    private:
        const Run *m_runs;
        qsizetype m_size;
    };

    // From the text's start; the bytes after the last run are plain.
    RunList runs() const { return {reinterpret_cast<const Run *>(part(Runs)), count(Runs)}; }
    qsizetype linkCount() const { return count(Links); }
    // The link of a run's id, 1 up to linkCount().
    Link link(qsizetype id) const;
    // The list depth of a line, 0 outside a list.
    int lineDepth(qsizetype line) const { return line < count(LineDepths) ? quint8(part(LineDepths)[line]) : 0; }
    // Whether the line's list item is written right to left ("dir" of "list-item" is "rtl").
    bool isRightToLeft(qsizetype line) const { return line < count(RightToLeftLines) && part(RightToLeftLines)[line]; }
    // Every tag as written, "system:" tags included.
    QStringList tags() const;
    // The dates as the file writes them; empty where it has none.
    QByteArrayView createDate() const { return {part(CreateDate), count(CreateDate)}; }
    QByteArrayView lastChangeDate() const { return {part(LastChangeDate), count(LastChangeDate)}; }

    bool operator==(const QMNoteMarkup &other) const { return m_bytes == other.m_bytes; }

    // What a Builder alone makes.
    class Block
    {
        friend class QMNoteMarkup;
        friend class Builder;
        explicit Block(QByteArray bytes)
            : m_bytes(std::move(bytes))
        { }
        QByteArray m_bytes;
    };
    explicit QMNoteMarkup(Block block)
        : m_bytes(std::move(block.m_bytes))
    { }

private:
    // The block's parts, in their order; the block starts with the count of each.
    enum Part { Runs, Links, LineDepths, RightToLeftLines, Uris, Tags, CreateDate, LastChangeDate, PartCount };
    using Counts = quint32[PartCount];
    static constexpr std::size_t itemSize[PartCount] = {sizeof(Run), sizeof(Builder::StoredLink), 1, 1, 1, 1, 1, 1};

    qsizetype count(Part p) const { return qsizetype(reinterpret_cast<const quint32 *>(m_bytes.constData())[p]); }
    const char *part(Part p) const;

    QByteArray m_bytes;
};
