// SPDX-License-Identifier: MIT
#include "QMPlainXmlScanner.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Byte = unsigned char;

// Deeper documents, and elements with more attributes, are left to expat: the scanner keeps
// its open elements and attributes in fixed room, so that it allocates nothing per element.
constexpr int deepest = 256;
constexpr int mostAttributes = 32;

bool isSpace(Byte c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr bool isNameStart(Byte c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

// The bytes of a name after its first, looked up: names are most of a note's markup.
constexpr std::array<bool, 256> nameBytes = [] {
    std::array<bool, 256> bytes{};
    for (int c = 0; c < 256; ++c) {
        bytes[c] = isNameStart(Byte(c)) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }
    return bytes;
}();

// The bytes that end a plain run of character data: markup, references, "]" (of a possible
// "]]>"), CR and the other control characters. The bytes of multi-byte characters do not: a
// run that holds any is checked as UTF-8 once it has ended.
constexpr std::array<bool, 256> runStops = [] {
    std::array<bool, 256> stops{};
    for (int c = 0; c < 0x80; ++c) {
        stops[c] = c < 0x20 || c == '<' || c == '&' || c == ']';
    }
    stops['\t'] = stops['\n'] = false;
    return stops;
}();

// The first byte of [p, end) that ends a plain run (runStops), or end; `nonAscii` is set when a
// byte before it is one of a multi-byte character. Sixteen bytes at a time where the processor
// can: the runs of a note's text are most of its bytes.
const Byte *runEnd(const Byte *p, const Byte *end, bool &nonAscii)
{
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i less = _mm_set1_epi8('<');
    const __m128i ampersand = _mm_set1_epi8('&');
    const __m128i bracket = _mm_set1_epi8(']');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned high = unsigned(_mm_movemask_epi8(bytes));
        // Signed, the bytes of multi-byte characters are below the space too: they are taken out.
        const unsigned control = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, space))) & ~high;
        const unsigned lineBytes
            = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, newline))));
        const unsigned markup = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, less), _mm_cmpeq_epi8(bytes, ampersand)),
                                           _mm_cmpeq_epi8(bytes, bracket))));
        const unsigned stops = (control & ~lineBytes) | markup;
        if (stops != 0) {
            const int at = std::countr_zero(stops);
            nonAscii = nonAscii || (high & ((1u << at) - 1)) != 0;
            return p + at;
        }
        nonAscii = nonAscii || high != 0;
    }
#endif
    for (; p < end && !runStops[*p]; ++p) {
        nonAscii = nonAscii || *p >= 0x80;
    }
    return p;
}

// The length of the well-formed UTF-8 sequence of one XML character at `p` (a byte >= 0x80),
// or 0: overlong forms, surrogates, U+FFFE, U+FFFF and values past U+10FFFF are none.
int characterLength(const Byte *p, const Byte *end)
{
    const Byte c = p[0];
    const auto follows = [&](int n) {
        for (int i = 1; i < n; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
        }
        return true;
    };
    if (c < 0xC2) {
        return 0;
    }
    if (c < 0xE0) {
        return end - p >= 2 && follows(2) ? 2 : 0;
    }
    if (c < 0xF0) {
        if (end - p < 3 || !follows(3) || (c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0)
            || (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE)) {
            return 0;
        }
        return 3;
    }
    if (c < 0xF5) {
        if (end - p < 4 || !follows(4) || (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90)) {
            return 0;
        }
        return 4;
    }
    return 0;
}

// Whether [p, end) is well-formed UTF-8 of XML characters (as characterLength takes them).
bool isUtf8Text(const Byte *p, const Byte *end)
{
    while (p < end) {
#if defined(__SSE2__)
        if (end - p >= 16) {
            const unsigned high = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))));
            if (high == 0) {
                p += 16;
                continue;
            }
            p += std::countr_zero(high);
        }
#endif
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = characterLength(p, end);
        if (length == 0) {
            return false;
        }
        p += length;
    }
    return true;
}

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

int encodeUtf8(char32_t c, char *out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// One pass over one document. Every reading function answers false where the scan stops.
class Scan
{
public:
    Scan(QByteArrayView document, const QMPlainXmlScanner::Handlers &handlers)
        : m_p(reinterpret_cast<const Byte *>(document.data()))
        , m_end(m_p + document.size())
        , m_handlers(handlers)
    { }

    bool document()
    {
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0) {
            m_p += 3;
        }
        if (startsWith("<?xml") && m_end - m_p > 5 && isSpace(m_p[5])) {
            m_p += 5;
            if (!declaration()) {
                return false;
            }
        }
        skipSpace();
        // The root; a comment, processing instruction or DOCTYPE before it is expat's.
        if (m_p == m_end || *m_p != '<' || !startTag()) {
            return false;
        }
        while (m_depth > 0) {
            if (!content()) {
                return false;
            }
        }
        skipSpace();
        return m_p == m_end;
    }

private:
    struct Span
    {
        const Byte *start;
        int length;
    };

    bool startsWith(const char *text) const
    {
        const auto length = std::strlen(text);
        return std::size_t(m_end - m_p) >= length && std::memcmp(m_p, text, length) == 0;
    }

    bool skipSpace()
    {
        const Byte *start = m_p;
        while (m_p < m_end && isSpace(*m_p)) {
            ++m_p;
        }
        return m_p != start;
    }

    bool name(Span &span)
    {
        if (m_p == m_end || !isNameStart(*m_p)) {
            return false;
        }
        span.start = m_p;
        while (++m_p < m_end && nameBytes[*m_p]) {
        }
        span.length = int(m_p - span.start);
        return true;
    }

    // A quoted value, its bytes checked by `allowed` (ASCII) or as UTF-8 characters; none of
    // them may be "<", "&" or a control character (the white space among them would be
    // normalised).
    template<typename Allowed> bool quoted(Span &value, Allowed allowed)
    {
        if (m_p == m_end || (*m_p != '"' && *m_p != '\'')) {
            return false;
        }
        const Byte quote = *m_p++;
        value.start = m_p;
        while (m_p < m_end && *m_p != quote) {
            if (*m_p >= 0x80) {
                const int length = characterLength(m_p, m_end);
                if (length == 0 || !allowed(0x80)) {
                    return false;
                }
                m_p += length;
            } else if (*m_p < 0x20 || *m_p == '<' || *m_p == '&' || !allowed(*m_p)) {
                return false;
            } else {
                ++m_p;
            }
        }
        if (m_p == m_end) {
            return false;
        }
        value.length = int(m_p - value.start);
        ++m_p;
        return true;
    }

    // A name, "=" with white space around it or not, and a quoted value.
    template<typename Allowed> bool attribute(Span &key, Span &value, Allowed allowed)
    {
        if (!name(key)) {
            return false;
        }
        skipSpace();
        if (m_p == m_end || *m_p != '=') {
            return false;
        }
        ++m_p;
        skipSpace();
        return quoted(value, allowed);
    }

    static bool equalsIgnoringCase(Span span, const char *text)
    {
        const auto length = std::strlen(text);
        if (std::size_t(span.length) != length) {
            return false;
        }
        for (std::size_t i = 0; i < length; ++i) {
            const Byte c = span.start[i];
            if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != Byte(text[i])) {
                return false;
            }
        }
        return true;
    }

    static bool equals(Span span, const char *text)
    {
        return std::size_t(span.length) == std::strlen(text) && std::memcmp(span.start, text, span.length) == 0;
    }

    // After "<?xml" and before white space: version 1.0, then an encoding that must be UTF-8
    // and a standalone of yes or no, in that order, each optional, then "?>".
    bool declaration()
    {
        enum { Version, Encoding, Standalone, Done } next = Version;
        for (;;) {
            const bool spaced = skipSpace();
            if (startsWith("?>")) {
                m_p += 2;
                return next != Version;
            }
            Span key;
            Span value;
            if (!spaced || !attribute(key, value, [](Byte c) { return c < 0x80 && c != ' '; })) {
                return false;
            }
            if (next == Version && equals(key, "version") && equals(value, "1.0")) {
                next = Encoding;
            } else if (next == Encoding && equals(key, "encoding") && equalsIgnoringCase(value, "utf-8")) {
                next = Standalone;
            } else if ((next == Encoding || next == Standalone) && equals(key, "standalone")
                       && (equals(value, "yes") || equals(value, "no"))) {
                next = Done;
            } else {
                return false;
            }
        }
    }

    // The first `size` bytes of `strings`, grown where they do not fit: only ever grown, so that
    // no tag pays for setting the size.
    static char *room(QVarLengthArray<char, 1024> &strings, qsizetype size)
    {
        if (strings.size() < size) {
            strings.resize(std::max(size, 2 * strings.size()));
        }
        return strings.data();
    }

    // At "<" of a start tag.
    bool startTag()
    {
        ++m_p;
        Span element;
        if (!name(element)) {
            return false;
        }
        std::array<Span, 2 * mostAttributes> attributes;
        int count = 0;
        bool empty = false;
        qsizetype attributeBytes = 0;
        for (;;) {
            const bool spaced = skipSpace();
            if (m_p == m_end) {
                return false;
            }
            if (*m_p == '>') {
                ++m_p;
                break;
            }
            if (*m_p == '/') {
                if (m_end - m_p < 2 || m_p[1] != '>') {
                    return false;
                }
                m_p += 2;
                empty = true;
                break;
            }
            Span key;
            Span value;
            if (!spaced || count == mostAttributes || !attribute(key, value, [](Byte) { return true; })) {
                return false;
            }
            for (int i = 0; i < count; ++i) {
                const Span &other = attributes[2 * i];
                if (other.length == key.length && std::memcmp(other.start, key.start, key.length) == 0) {
                    return false;
                }
            }
            attributes[2 * count] = key;
            attributes[2 * count + 1] = value;
            attributeBytes += key.length + value.length + 2;
            ++count;
        }
        if (!empty && m_depth == deepest) {
            return false;
        }

        // The element's name stays with the open elements, NUL-terminated as expat gives it, for
        // its end; the attributes' names and values go one after the other into room made once.
        const qsizetype nameAt = m_openNamesEnd;
        m_openNamesEnd += element.length + 1;
        char *name = room(m_openNames, m_openNamesEnd) + nameAt;
        std::memcpy(name, element.start, std::size_t(element.length));
        name[element.length] = '\0';
        m_open[m_depth++] = {element, nameAt};
        std::array<const char *, 2 * mostAttributes + 1> pointers;
        char *strings = room(m_names, attributeBytes);
        for (int i = 0; i < 2 * count; ++i) {
            pointers[i] = strings;
            std::memcpy(strings, attributes[i].start, std::size_t(attributes[i].length));
            strings += attributes[i].length;
            *strings++ = '\0';
        }
        pointers[2 * count] = nullptr;
        if (m_handlers.startElement) {
            m_handlers.startElement(m_handlers.userData, m_openNames.constData() + nameAt, pointers.data());
        }
        return !empty || closeElement();
    }

    // Gives the innermost open element's end.
    bool closeElement()
    {
        const OpenElement &open = m_open[--m_depth];
        if (m_handlers.endElement) {
            m_handlers.endElement(m_handlers.userData, m_openNames.constData() + open.nameAt);
        }
        m_openNamesEnd = open.nameAt;
        return true;
    }

    // At "</".
    bool endTag()
    {
        m_p += 2;
        Span element;
        const Span &open = m_open[m_depth - 1].name;
        if (!name(element) || element.length != open.length
            || std::memcmp(element.start, open.start, std::size_t(open.length)) != 0) {
            return false;
        }
        skipSpace();
        if (m_p == m_end || *m_p != '>') {
            return false;
        }
        ++m_p;
        return closeElement();
    }

    // At "<!--": the comment's text, its line ends read as LF as expat reads them.
    bool comment()
    {
        m_p += 4;
        m_names.resize(0);
        for (;;) {
            if (m_p == m_end) {
                return false;
            }
            const Byte c = *m_p;
            if (c == '-' && m_end - m_p >= 2 && m_p[1] == '-') {
                if (m_end - m_p < 3 || m_p[2] != '>') {
                    return false;
                }
                m_p += 3;
                break;
            }
            if (c >= 0x80) {
                const int length = characterLength(m_p, m_end);
                if (length == 0) {
                    return false;
                }
                m_names.append(reinterpret_cast<const char *>(m_p), length);
                m_p += length;
            } else if (c == '\r') {
                m_names.append('\n');
                if (++m_p < m_end && *m_p == '\n') {
                    ++m_p;
                }
            } else if (c < 0x20 && c != '\t' && c != '\n') {
                return false;
            } else {
                m_names.append(char(c));
                ++m_p;
            }
        }
        m_names.append('\0');
        if (m_handlers.comment) {
            m_handlers.comment(m_handlers.userData, m_names.constData());
        }
        return true;
    }

    void characters(const void *data, qsizetype length)
    {
        if (length > 0 && m_handlers.characterData) {
            m_handlers.characterData(m_handlers.userData, static_cast<const char *>(data), int(length));
        }
    }

    // At "&": one of the five predefined entities or a character reference.
    bool reference()
    {
        static constexpr struct
        {
            const char *name;
            char value;
        } predefined[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
        for (const auto &entity : predefined) {
            if (startsWith(entity.name)) {
                m_p += std::strlen(entity.name);
                characters(&entity.value, 1);
                return true;
            }
        }
        if (!startsWith("&#")) {
            return false;
        }
        m_p += 2;
        const bool hex = m_p < m_end && *m_p == 'x';
        m_p += hex ? 1 : 0;
        char32_t value = 0;
        int digits = 0;
        // Past seven digits, however many leading zeros, the reference is expat's to judge.
        for (; m_p < m_end && *m_p != ';'; ++m_p, ++digits) {
            const Byte c = *m_p;
            int digit;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
                digit = (c | 0x20) - 'a' + 10;
            } else {
                return false;
            }
            if (digits == 7) {
                return false;
            }
            value = value * (hex ? 16 : 10) + char32_t(digit);
        }
        if (m_p == m_end || digits == 0 || !isXmlCharacter(value)) {
            return false;
        }
        ++m_p;
        char encoded[4];
        characters(encoded, encodeUtf8(value, encoded));
        return true;
    }

    // Character data up to the next markup, then that markup.
    bool content()
    {
        const Byte *run = m_p;
        for (;;) {
            // A multi-byte character cannot reach past the byte that ends the run, which is ASCII.
            const Byte *start = m_p;
            bool nonAscii = false;
            m_p = runEnd(m_p, m_end, nonAscii);
            if (m_p == m_end || (nonAscii && !isUtf8Text(start, m_p))) {
                return false;
            }
            const Byte c = *m_p;
            if (c == ']') {
                if (startsWith("]]>")) {
                    return false;
                }
                ++m_p;
            } else if (c == '\r') {
                characters(run, m_p - run);
                characters("\n", 1);
                if (++m_p < m_end && *m_p == '\n') {
                    ++m_p;
                }
                run = m_p;
            } else if (c == '&') {
                characters(run, m_p - run);
                if (!reference()) {
                    return false;
                }
                run = m_p;
            } else if (c == '<') {
                characters(run, m_p - run);
                return markup();
            } else {
                return false;
            }
        }
    }

    // At "<" inside an element.
    bool markup()
    {
        if (startsWith("</")) {
            return endTag();
        }
        if (startsWith("<!--")) {
            return comment();
        }
        // CDATA sections, processing instructions and declarations are expat's.
        if (startsWith("<!") || startsWith("<?")) {
            return false;
        }
        return startTag();
    }

    const Byte *m_p;
    const Byte *const m_end;
    const QMPlainXmlScanner::Handlers &m_handlers;
    // An open element: its name in the document, and where m_openNames holds it.
    struct OpenElement
    {
        Span name;
        qsizetype nameAt;
    };
    std::array<OpenElement, deepest + 1> m_open; // and an empty element inside the deepest
    int m_depth = 0;
    // The open elements' names, NUL-terminated, the innermost last; on the stack while they fit.
    QVarLengthArray<char, 1024> m_openNames;
    qsizetype m_openNamesEnd = 0;
    // The attributes and comment text handed over, NUL-terminated; on the stack while they fit.
    QVarLengthArray<char, 1024> m_names;
};

} // namespace

bool QMPlainXmlScanner::scan(QByteArrayView document, const Handlers &handlers)
{
    return Scan(document, handlers).document();
}
