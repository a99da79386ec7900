// SPDX-License-Identifier: MIT
#include "QMNoteFileParser.h"

#include <QStringDecoder>

#include <pugixml.hpp>
#include <simdjson.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Comments and processing instructions stay nodes, so that one ahead of the root element
// takes the root's place; white-space-only text stays too, since it separates words and lines
// between the inline marks of a note.
constexpr unsigned parseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata;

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

bool isCharacterData(const pugi::xml_node &node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// All character data below `element`, in document order, gathered in one walk of the parser's
// own (iterative, so deep nesting cannot exhaust the stack) and copied into a text allocated once.
QByteArray stringValue(pugi::xml_node element)
{
    struct Collector : pugi::xml_tree_walker
    {
        std::vector<std::string_view> pieces;
        qsizetype size = 0;

        bool for_each(pugi::xml_node &node) override
        {
            if (isCharacterData(node)) {
                pieces.emplace_back(node.value());
                size += qsizetype(pieces.back().size());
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
    for (const std::string_view piece : collector.pieces) {
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    }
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
        if (std::strcmp(child.name(), "title") == 0) {
            title = stringValue(child);
            ++matches;
        } else if (std::strcmp(child.name(), "text") == 0) {
            text = stringValue(child);
            ++matches;
        }
    }
    Content content;
    if (title) {
        content.title = QString::fromUtf8(*title);
    }
    content.text = std::move(text);
    return content;
}
