// SPDX-License-Identifier: MIT
#include "QMNoteFileParser.h"

#include <QStringDecoder>

#include <pugixml.hpp>
#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Comments and processing instructions stay nodes, so that one ahead of the root element
// takes the root's place; white-space-only text stays too, since it separates words and lines
// between the inline marks of a note. References are expanded by expandReferences() instead:
// pugixml writes a reference to U+0000 as a zero byte, which ends the text there, and one to a
// surrogate or past U+10FFFF as bytes that are not UTF-8.
constexpr unsigned parseOptions
    = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata;

// UTF-16 and UTF-32 files start with a byte-order mark or with a zero byte next to the "<".
bool looksWide(const QByteArray &data)
{
    if (data.size() < 2) {
        return false;
    }
    const auto b0 = static_cast<unsigned char>(data[0]);
    const auto b1 = static_cast<unsigned char>(data[1]);
    return (b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE) || b0 == 0 || b1 == 0;
}

int digitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = char(c | 0x20);
    return hex && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

char *writeUtf8(char32_t codePoint, char *out)
{
    if (codePoint < 0x80) {
        *out++ = char(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = char(0xC0 | (codePoint >> 6));
        *out++ = char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = char(0xE0 | (codePoint >> 12));
        *out++ = char(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = char(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = char(0xF0 | (codePoint >> 18));
        *out++ = char(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = char(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = char(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// Copies character data to `out` with its references expanded the way pugixml expands them (the
// five predefined entities, "&#N;" and "&#xH;"; anything else stays as written), and gives the end
// of what it wrote. Nothing for a reference to U+0000, a surrogate or a number past U+10FFFF: no
// character has that number, so the file is not well-formed. An expansion is never longer than the
// reference it replaces.
std::optional<char *> expandReferences(std::string_view text, char *out)
{
    static constexpr std::pair<std::string_view, char> predefined[]
        = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    while (!text.empty()) {
        const std::size_t ampersand = std::min(text.find('&'), text.size());
        std::memcpy(out, text.data(), ampersand);
        out += ampersand;
        text.remove_prefix(ampersand);
        if (text.empty()) {
            break;
        }
        std::size_t length = 0;
        for (const auto &[entity, character] : predefined) {
            if (text.starts_with(entity)) {
                *out++ = character;
                length = entity.size();
                break;
            }
        }
        if (length == 0 && text.starts_with("&#")) {
            const bool hex = text.starts_with("&#x");
            const std::size_t digits = hex ? 3 : 2;
            std::size_t end = digits;
            char32_t codePoint = 0;
            for (int digit; end < text.size() && (digit = digitValue(text[end], hex)) >= 0; ++end) {
                // Held just past the largest code point, so that long numbers cannot wrap around.
                codePoint = std::min<char32_t>(codePoint * (hex ? 16 : 10) + char32_t(digit), 0x110000);
            }
            if (end > digits && end < text.size() && text[end] == ';') {
                if (codePoint == 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
                    return std::nullopt;
                }
                out = writeUtf8(codePoint, out);
                length = end + 1;
            }
        }
        if (length == 0) {
            *out++ = '&'; // not a reference: kept as written
            length = 1;
        }
        text.remove_prefix(length);
    }
    return out;
}

// All character data below `element`, in document order and with its references expanded,
// gathered in one walk of the parser's own (iterative, so deep nesting cannot exhaust the stack)
// and copied into a text allocated once. Nothing where a reference names no character.
std::optional<QByteArray> stringValue(pugi::xml_node element)
{
    struct Collector : pugi::xml_tree_walker
    {
        // CDATA is taken as it stands; text has its references expanded.
        std::vector<std::pair<std::string_view, bool>> pieces;
        qsizetype size = 0;

        bool for_each(pugi::xml_node &node) override
        {
            const bool text = node.type() == pugi::node_pcdata;
            if (text || node.type() == pugi::node_cdata) {
                pieces.emplace_back(node.value(), text);
                size += qsizetype(pieces.back().first.size());
            }
            return true;
        }
    };
    thread_local Collector collector;
    collector.pieces.clear();
    collector.size = 0;
    element.traverse(collector);

    QByteArray result(collector.size, Qt::Uninitialized);
    char *out = result.data();
    for (const auto &[piece, text] : collector.pieces) {
        if (!text) {
            std::memcpy(out, piece.data(), piece.size());
            out += piece.size();
        } else if (const std::optional<char *> end = expandReferences(piece, out)) {
            out = *end;
        } else {
            return std::nullopt;
        }
    }
    result.truncate(out - result.constData());
    return result;
}

bool hasSingleRootElement(const pugi::xml_document &document)
{
    int elements = 0;
    for (auto node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element && ++elements > 1) {
            return false;
        }
    }
    return elements == 1;
}

} // namespace

QMNoteFileParser::Content QMNoteFileParser::parse(QByteArray data)
{
    // pugixml passes bytes through unchecked and drops unpaired surrogates, so the encoding is
    // checked here: UTF-16 and UTF-32 must decode cleanly; 8-bit files may hold no zero byte and
    // must be valid UTF-8 where they turn out to be UTF-8.
    const bool wide = looksWide(data);
    if (wide) {
        const auto encoding = QStringConverter::encodingForData(data, u'<');
        QStringDecoder decoder(encoding.value_or(QStringConverter::Utf16));
        const QString decoded = decoder.decode(data);
        if (decoder.hasError() || !QStringView(decoded).isValidUtf16()) {
            return {};
        }
    } else if (data.contains('\0')) {
        return {};
    }
    const bool validUtf8 = !wide && simdjson::validate_utf8(data.constData(), std::size_t(data.size()));

    pugi::xml_document document;
    const pugi::xml_parse_result parsed
        = document.load_buffer_inplace(data.data(), std::size_t(data.size()), parseOptions, pugi::encoding_auto);
    if (!parsed || !hasSingleRootElement(document)) {
        return {};
    }
    if (parsed.encoding == pugi::encoding_utf8 && !validUtf8) {
        return {};
    }

    const pugi::xml_node root = document.first_child();
    if (root.type() != pugi::node_element) {
        return {};
    }
    std::optional<QByteArray> title;
    std::optional<QByteArray> text;
    int matches = 0;
    for (auto child = root.first_child(); child && matches < 2; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const bool isTitle = std::strcmp(child.name(), "title") == 0;
        if (!isTitle && std::strcmp(child.name(), "text") != 0) {
            continue;
        }
        std::optional<QByteArray> value = stringValue(child);
        if (!value) {
            return {};
        }
        (isTitle ? title : text) = std::move(value);
        ++matches;
    }
    Content content;
    if (title) {
        content.title = QString::fromUtf8(*title);
    }
    content.text = std::move(text);
    return content;
}
