// SPDX-License-Identifier: MIT
#include "generate_corpus.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace quillmere::bench {

namespace {

using namespace std::string_view_literals;

// Only std::mt19937's output is fixed by the standard, not that of the std distributions, so the
// reductions live here: the corpus then does not change with the standard library.
class Random
{
public:
    // The same seed gives the same sequence. Each draw moves the sequence on, so adding, removing
    // or reordering one changes what is generated after it.
    explicit Random(std::uint32_t seed)
        : m_engine(seed)
    { }

    std::uint32_t next() { return static_cast<std::uint32_t>(m_engine()); }

    // Uniform in [0, n); the multiply-shift bias is far below anything a benchmark notices.
    std::size_t below(std::size_t n)
    {
        // Scales 32 random bits to the range: for n = 1000, a draw of 0x80000000 gives 500. The
        // product must fit 64 bits, so n has to stay within 32 bits. One draw is used even when n
        // is 0 or 1.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(next()) * n) >> 32);
    }

    // Both ends are included: between(2, 7) is 2 + below(6). `low` must not exceed `high`.
    std::size_t between(std::size_t low, std::size_t high) { return low + below(high - low + 1); }

    // True with a probability of perMille / 1000.
    bool chance(std::uint32_t perMille) { return below(1000) < perMille; }

    // Uniform in (0, 1), never 0, so that it can go into log().
    double unit() { return (static_cast<double>(next()) + 0.5) / 4294967296.0; }

    // Entries are equally likely, so a value listed twice comes up twice as often. The reference
    // points into `items`; with a temporary array it must be used or copied within the same
    // statement.
    template<typename T, std::size_t N> const T &pick(const std::array<T, N> &items) { return items[below(N)]; }

private:
    std::mt19937 m_engine;
};

struct Word
{
    std::string_view text;
    // Worked out once at compile time, so that TextBuilder::word can skip the search for markup
    // characters in words that have none.
    bool needsEscape;
};

constexpr bool hasMarkupCharacter(std::string_view text)
{
    // The double quote counts here although only some notes write it as an entity; the final
    // choice is left to appendEscaped.
    return text.find_first_of("&<>\""sv) != std::string_view::npos;
}

template<std::size_t N> constexpr std::array<Word, N> makeWords(const std::array<std::string_view, N> &texts)
{
    std::array<Word, N> words{};
    for (std::size_t i = 0; i < N; ++i) {
        words[i] = Word{texts[i], hasMarkupCharacter(texts[i])};
    }
    return words;
}

// An entry may hold a space, such as "to read", and still counts as one word. The length of the
// list goes into the scaling of each draw, so adding an entry shifts later picks as well.
constexpr auto englishWords = makeWords(
    std::array{"the"sv,      "of"sv,        "and"sv,       "to"sv,      "in"sv,          "is"sv,        "it"sv,
               "that"sv,     "for"sv,       "on"sv,        "with"sv,    "as"sv,          "was"sv,       "at"sv,
               "by"sv,       "this"sv,      "from"sv,      "or"sv,      "an"sv,          "be"sv,        "are"sv,
               "not"sv,      "but"sv,       "all"sv,       "we"sv,      "can"sv,         "will"sv,      "one"sv,
               "about"sv,    "more"sv,      "when"sv,      "then"sv,    "there"sv,       "after"sv,     "before"sv,
               "again"sv,    "note"sv,      "notes"sv,     "meeting"sv, "project"sv,     "ideas"sv,     "list"sv,
               "shopping"sv, "groceries"sv, "recipe"sv,    "budget"sv,  "draft"sv,       "review"sv,    "server"sv,
               "backup"sv,   "config"sv,    "release"sv,   "version"sv, "bug"sv,         "report"sv,    "phone"sv,
               "numbers"sv,  "address"sv,   "travel"sv,    "plans"sv,   "books"sv,       "to read"sv,   "movies"sv,
               "garden"sv,   "kitchen"sv,   "car"sv,       "repair"sv,  "insurance"sv,   "taxes"sv,     "invoice"sv,
               "client"sv,   "call"sv,      "weekly"sv,    "daily"sv,   "monthly"sv,     "summary"sv,   "agenda"sv,
               "minutes"sv,  "follow-up"sv, "questions"sv, "answers"sv, "install"sv,     "upgrade"sv,   "laptop"sv,
               "desktop"sv,  "network"sv,   "printer"sv,   "wiki"sv,    "sync"sv,        "password"sv,  "reminder"sv,
               "birthday"sv, "gift"sv,      "holiday"sv,   "trip"sv,    "flight"sv,      "hotel"sv,     "train"sv,
               "ticket"sv,   "school"sv,    "homework"sv,  "lecture"sv, "exam"sv,        "thesis"sv,    "chapter"sv,
               "outline"sv,  "quote"sv,     "poem"sv,      "song"sv,    "lyrics"sv,      "guitar"sv,    "chords"sv,
               "workout"sv,  "running"sv,   "doctor"sv,    "dentist"sv, "appointment"sv, "house"sv,     "rent"sv,
               "moving"sv,   "boxes"sv,     "paint"sv,     "window"sv,  "door"sv,        "light"sv,     "water"sv,
               "coffee"sv,   "tea"sv,       "bread"sv,     "cheese"sv,  "apples"sv,      "soup"sv,      "dinner"sv,
               "lunch"sv,    "breakfast"sv, "friday"sv,    "monday"sv,  "tomorrow"sv,    "yesterday"sv, "today"sv,
               "quickly"sv,  "slowly"sv,    "important"sv, "maybe"sv,   "later"sv,       "never"sv,     "always"sv,
               "first"sv,    "second"sv,    "third"sv,     "last"sv,    "new"sv,         "old"sv,       "big"sv,
               "small"sv,    "good"sv,      "bad"sv,       "open"sv,    "closed"sv,      "done"sv,      "pending"sv,
               "fixed"sv,    "broken"sv,    "check"sv,     "update"sv,  "remove"sv,      "add"sv,       "write"sv,
               "read"sv,     "ask"sv,       "send"sv,      "buy"sv,     "sell"sv,        "pay"sv,       "order"sv,
               "cancel"sv,   "print"sv,     "scan"sv,      "export"sv,  "import"sv,      "folder"sv,    "file"sv,
               "text"sv,     "title"sv,     "page"sv,      "line"sv,    "word"sv,        "Tomboy"sv,    "Linux"sv,
               "GNOME"sv,    "Debian"sv,    "Ubuntu"sv,    "Windows"sv, "Mac"sv,         "Python"sv,    "Qt"sv,
               "it's"sv,     "don't"sv,     "e.g."sv,      "i.e."sv,    "n/a"sv,         "v2.1"sv,      "2011"sv,
               "42"sv,       "10:30"sv,     "#17"sv,       "$HOME"sv,   "~/Notes"sv,     "C:\\Users"sv, "C++"sv,
               "100%"sv});

constexpr auto internationalWords = makeWords(std::array{"Überblick"sv,
                                                         "café"sv,
                                                         "naïve"sv,
                                                         "Ελληνικά"sv,
                                                         "日本語"sv,
                                                         "emoji 📝"sv,
                                                         "Straße"sv,
                                                         "façade"sv,
                                                         "smörgåsbord"sv,
                                                         "crème brûlée"sv,
                                                         "jalapeño"sv,
                                                         "Zürich"sv,
                                                         "København"sv,
                                                         "Kraków"sv,
                                                         "İstanbul"sv,
                                                         "œuvre"sv,
                                                         "Ærø"sv,
                                                         "Москва"sv,
                                                         "заметка"sv,
                                                         "привіт"sv,
                                                         "Übung"sv,
                                                         "Größe"sv,
                                                         "déjà vu"sv,
                                                         "señor"sv,
                                                         "ação"sv,
                                                         "東京"sv,
                                                         "会議"sv,
                                                         "メモ"sv,
                                                         "買い物"sv,
                                                         "中文"sv,
                                                         "笔记"sv,
                                                         "한국어"sv,
                                                         "메모"sv,
                                                         "مرحبا"sv,
                                                         "ملاحظة"sv,
                                                         "שלום"sv,
                                                         "हिन्दी"sv,
                                                         "ไทย"sv,
                                                         "Tiếng Việt"sv,
                                                         "€20"sv,
                                                         "±5"sv,
                                                         "—"sv,
                                                         "…"sv,
                                                         "½"sv,
                                                         "°C"sv,
                                                         "🙂"sv,
                                                         "👍🏽"sv,
                                                         "🚀"sv,
                                                         "☕"sv,
                                                         "✓"sv,
                                                         "re\u0301sume\u0301"sv,
                                                         "Ångström"sv,
                                                         "Ελλάδα"sv});

// The few words that need entities, kept apart so that escaping stays rare and visible.
constexpr auto markupWords
    = makeWords(std::array{"R&D"sv, "AT&T"sv, "Q&A"sv, "Tom & Jerry"sv, "<draft>"sv, "a<b"sv, "x>y"sv, "->"sv, "<=>"sv,
                           "\"quoted\""sv, "\"the\""sv, "&amp;"sv, "<br/>"sv, "]]>"sv, "&&"sv, "||"sv});

// Weighted by repetition: bold has 3 of the 13 entries, italic and highlight 2 each. The colon in
// a size mark is a namespace prefix declared in tomboyNamespaces.
constexpr std::array inlineMarks{"bold"sv,          "bold"sv,      "bold"sv,      "italic"sv,    "italic"sv,
                                 "strikethrough"sv, "highlight"sv, "highlight"sv, "monospace"sv, "size:small"sv,
                                 "size:large"sv,    "size:huge"sv, "underline"sv};

// Some of these hold '&' or '<', so they have to go through TextBuilder::text, not plain.
constexpr std::array urls{"https://example.org"sv,
                          "https://example.com/search?q=caf%C3%A9&lang=de&page=2"sv,
                          "http://bugs.example.net/show_bug.cgi?id=483101"sv,
                          "https://wiki.example.org/Tomboy/Notes#Sync"sv,
                          "mailto:someone@example.com"sv,
                          "file:///home/user/Documents/notes.txt"sv,
                          "https://例え.テスト/パス"sv,
                          "ftp://ftp.example.org/pub/tomboy-1.15.tar.gz"sv,
                          "https://example.org/a?x=1&y=<2>"sv};

constexpr std::array codeLines{"ls -la ~/.local/share/tomboy | grep .note"sv,
                               "make && sudo make install"sv,
                               "if [ \"$count\" -lt 3 ]; then echo \"<ok>\"; fi"sv,
                               "cat a.txt > b.txt 2>&1"sv,
                               "grep -rn 'TODO' src/ | wc -l"sv,
                               "for (int i = 0; i < n; ++i) { sum += v[i]; }"sv,
                               "SELECT * FROM notes WHERE size > 1024 AND title <> '';"sv,
                               "<html><body>Hello & welcome</body></html>"sv,
                               "x = a < b ? a : b; // smaller"sv,
                               "rsync -av --delete ~/Notes/ backup:/srv/notes/"sv,
                               "std::vector<std::string> titles;"sv,
                               "\tindented with a tab"sv};

constexpr std::array markupLines{"Q&A: R&D costs < 5% & margins > 10% — \"approved\""sv,
                                 "Remember: 3 < 4 and 5 > 2, but \"3\" & \"4\" are strings."sv,
                                 "Use <b> & </b> only in HTML; here they are plain text."sv,
                                 "Tom & Jerry, Simon & Garfunkel, AT&T -> all with an ampersand."sv,
                                 "Arrows: <- -> <=> and a CDATA end ]]> in plain text."sv,
                                 "Price: €20 < €25 > €15 & \"free\" shipping"sv};

constexpr std::array logMessages{"synced notes"sv,      "backup done"sv,      "called the client"sv,
                                 "fixed the printer"sv, "paid the invoice"sv, "Überweisung erledigt"sv,
                                 "réunion annulée"sv,   "会議のメモ"sv,       "sent the report"sv,
                                 "reboot & retry"sv};

// None of these may hold a markup character, because build passes them to TextBuilder::plain,
// which does not escape.
constexpr std::array templateTexts{"Describe your new note here."sv, "Décrivez votre nouvelle note ici."sv,
                                   "Beschreiben Sie hier Ihre neue Notiz."sv, "Describa aquí su nueva nota."sv};

constexpr std::array notebooks{"Work"sv,    "Personal"sv, "Recettes & Cuisine"sv, "日本語"sv, "Projects/2011"sv,
                               "Übungen"sv, "Travel"sv};

constexpr std::array timeZones{"+02:00"sv, "+01:00"sv, "-05:00"sv, "-04:00"sv,
                               "-08:00"sv, "+00:00"sv, "+05:30"sv, "+10:00"sv};

// Weighted by repetition: most notes that live in a folder sit in the shallow ones.
constexpr std::array subfolders{"Backup"sv,          "Backup"sv,        "Backup"sv,          "Archive/2011"sv,
                                "Archive/2011"sv,    "Archive/2012"sv,  "Archive/2012/Q4"sv, "Notebooks/Work/Old"sv,
                                "Imported/Laptop"sv, "Übertragen/Alt"sv};

// These three bytes count towards the file size, but not towards the title and text totals.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
// The link: and size: marks written into the note need these prefixes declared, or a
// namespace-aware parser rejects the file.
constexpr std::string_view tomboyNamespaces = R"(xmlns:link="http://beatniksoftware.com/tomboy/link" )"
                                              R"(xmlns:size="http://beatniksoftware.com/tomboy/size" )"
                                              R"(xmlns="http://beatniksoftware.com/tomboy")";

// Copies the run up to the next markup character, writes its entity and goes on behind it: "a<b"
// becomes "a", "&lt;", "b". Text that already looks like an entity is escaped again, so "&amp;"
// becomes "&amp;amp;" and parses back to what went in. '>' is included because "]]>" must not
// stand in character data.
void appendEscaped(std::string &out, std::string_view text, bool quoteAsEntity)
{
    const std::string_view markupCharacters = quoteAsEntity ? "&<>\""sv : "&<>"sv;
    while (!text.empty()) {
        const std::size_t at = text.find_first_of(markupCharacters);
        out.append(text.substr(0, at));
        if (at == std::string_view::npos) {
            return;
        }
        switch (text[at]) {
        case '&':
            out.append("&amp;"sv);
            break;
        case '<':
            out.append("&lt;"sv);
            break;
        case '>':
            out.append("&gt;"sv);
            break;
        // Only the double quote is left, and it is found only when quoteAsEntity is set.
        default:
            out.append("&quot;"sv);
            break;
        }
        text.remove_prefix(at + 1);
    }
}

// Appends markup and character data to one note's XML, counting the bytes that a parser gives back
// as character data, so that the totals are exact without parsing the result again.
class TextBuilder
{
public:
    // Keeps a reference to the string, so text may also be appended to it directly, but such text
    // is not counted.
    TextBuilder(std::string &xml, bool quoteAsEntity)
        : m_xml(xml)
        , m_quoteAsEntity(quoteAsEntity)
    { }

    // Tags are appended without being counted, here as in open and close.
    void markup(std::string_view tag) { m_xml.append(tag); }

    void open(std::string_view name)
    {
        m_xml.push_back('<');
        m_xml.append(name);
        m_xml.push_back('>');
    }

    void close(std::string_view name)
    {
        m_xml.append("</"sv);
        m_xml.append(name);
        m_xml.push_back('>');
    }

    void text(std::string_view text)
    {
        // Counts the size before escaping: "R&D" adds 3 to the count but 7 bytes to the XML.
        m_chars += text.size();
        appendEscaped(m_xml, text, m_quoteAsEntity);
    }

    // For character data known to hold no markup characters, which is nearly all of it.
    void plain(std::string_view text)
    {
        m_chars += text.size();
        m_xml.append(text);
    }

    void plain(char c)
    {
        ++m_chars;
        m_xml.push_back(c);
    }

    void word(const Word &word, bool capitalize = false)
    {
        std::string_view text = word.text;
        // Raises only an ASCII letter: "café" becomes "Café", while "œuvre" stays as it is. The
        // raised letter is counted by plain(char) and removed from the view, so that it is not
        // written twice.
        if (capitalize && !text.empty() && text.front() >= 'a' && text.front() <= 'z') {
            plain(static_cast<char>(text.front() - 'a' + 'A'));
            text.remove_prefix(1);
        }
        if (word.needsEscape) {
            this->text(text);
        } else {
            plain(text);
        }
    }

    void number(std::uint64_t value) { plain(std::to_string(value)); }

    std::uint64_t chars() const { return m_chars; }

private:
    std::string &m_xml;
    bool m_quoteAsEntity;
    std::uint64_t m_chars = 0;
};

const Word &randomWord(Random &random)
{
    // One draw serves both the choice of list and of word: this runs for nearly every word of the corpus.
    const std::uint32_t bits = random.next();
    // Scales the low 16 bits to 0..999, for example 0x8000 to 500. The product stays below 2^32,
    // as 65535 * 1000 is about 65.5 million.
    const std::uint32_t roll = ((bits & 0xFFFFu) * 1000u) >> 16;
    // The word comes from the high 16 bits, which the roll did not use, so list and word do not
    // depend on each other. A list must stay well below 65536 entries for each of them to be
    // reachable evenly.
    const auto pick = [bits](const auto &words) -> const Word & { return words[((bits >> 16) * words.size()) >> 16]; };
    // About 79% English, 19.5% international and 1.5% markup words.
    if (roll < 790) {
        return pick(englishWords);
    }
    if (roll < 985) {
        return pick(internationalWords);
    }
    return pick(markupWords);
}

std::string makeGuid(Random &random, bool upperCase)
{
    const char *digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    // A braced list is evaluated from left to right, which fixes the order of the four draws.
    std::array<std::uint32_t, 4> bits{random.next(), random.next(), random.next(), random.next()};
    // Version 4 and the RFC 4122 variant, as the GUIDs that Tomboy takes from the system.
    bits[1] = (bits[1] & 0xFFFF0FFFu) | 0x00004000u;
    bits[2] = (bits[2] & 0x3FFFFFFFu) | 0x80000000u;
    std::string guid;
    guid.reserve(36);
    // Writes 32 hex digits, highest first within each 32-bit value, with dashes that give groups
    // of 8-4-4-4-12, 36 characters in all. Digit 12 comes from bits[1] shifted right by 12, which
    // is where the version 4 was set; digit 16 is the top of bits[2] and comes out as 8, 9, a or
    // b.
    for (std::size_t nibble = 0; nibble < 32; ++nibble) {
        if (nibble == 8 || nibble == 12 || nibble == 16 || nibble == 20) {
            guid.push_back('-');
        }
        guid.push_back(digits[(bits[nibble / 8] >> (28 - 4 * (nibble % 8))) & 0xFu]);
    }
    return guid;
}

// Collects the digits from the lowest up, pads with zeros and then writes them in reverse. Value 5
// at width 2 gives "05"; a value longer than `width` is written in full. The loop body runs at
// least once, so 0 still yields a digit.
void appendPadded(std::string &out, unsigned value, int width)
{
    std::array<char, 12> digits{};
    int length = 0;
    do {
        digits[std::size_t(length++)] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && length < int(digits.size()));
    for (int i = length; i < width; ++i) {
        out.push_back('0');
    }
    while (length > 0) {
        out.push_back(digits[std::size_t(--length)]);
    }
}

// Tomboy has seven fraction digits and an offset; Utc has a fixed "000" and "Z".
enum class DateStyle { Tomboy, Utc };

// Seconds since 1970 to Tomboy's "2012-05-01T10:00:00.0000000+02:00", or "...00.000Z" as some sync tools write.
void appendDate(std::string &out, std::int64_t seconds, std::uint32_t fraction, std::string_view zone, DateStyle style)
{
    using namespace std::chrono;
    // Splits the time into whole days for the calendar date and the rest for the clock: 90061
    // seconds are one day and 3661 seconds, giving 1970-01-02 and 01:01:01.
    const auto day = floor<days>(sys_seconds{std::chrono::seconds{seconds}});
    const year_month_day date{day};
    const hh_mm_ss time{sys_seconds{std::chrono::seconds{seconds}} - day};
    appendPadded(out, unsigned(int(date.year())), 4);
    out.push_back('-');
    appendPadded(out, unsigned(date.month()), 2);
    out.push_back('-');
    appendPadded(out, unsigned(date.day()), 2);
    out.push_back('T');
    appendPadded(out, unsigned(time.hours().count()), 2);
    out.push_back(':');
    appendPadded(out, unsigned(time.minutes().count()), 2);
    out.push_back(':');
    appendPadded(out, unsigned(time.seconds().count()), 2);
    out.push_back('.');
    // The fraction and the zone are not used in this style.
    if (style == DateStyle::Utc) {
        out.append("000Z"sv);
        return;
    }
    // Keeps the fraction within seven digits and pads it, so 42 becomes "0000042". The zone is
    // appended as text and does not shift the hours written before it.
    appendPadded(out, fraction % 10000000u, 7);
    out.append(zone);
}

// Decoded text size: mostly around 2 KB with a spread of about 0.5-6 KB, a few template-sized notes,
// and a 1% tail of 20-200 KB notes, spread evenly on a log scale.
std::uint64_t pickTextSize(Random &random)
{
    const std::size_t roll = random.below(1000);
    if (roll < 10) {
        // Zero is a signal to build, which then writes a template text in place of a body.
        return 0;
    }
    if (roll < 20) {
        // Evenly spread in the logarithm: a unit value of 0.5 gives 20000 * sqrt(10), about 63 KB,
        // so half of the tail lies below that.
        return static_cast<std::uint64_t>(std::exp(std::log(20000.0) + random.unit() * std::log(10.0)));
    }
    // Box-Muller gives the normal deviate for a log-normal size; two statements fix the order of the draws.
    const double radius = std::sqrt(-2.0 * std::log(random.unit()));
    // The long constant is two pi, a full turn for the cosine.
    const double normal = radius * std::cos(6.283185307179586 * random.unit());
    // The median is 1900 bytes. One standard deviation up gives 1900 * e^0.55, about 3290, and one
    // down about 1100; the clamp then cuts off the far ends.
    const double size = 1900.0 * std::exp(0.55 * normal);
    return static_cast<std::uint64_t>(std::clamp(size, 450.0, 6500.0));
}

// Builds notes one after another from a single random sequence and remembers their titles, so that
// later notes can repeat or link to earlier ones. A note therefore depends on the seed and on what
// was drawn before it. The write methods append through a TextBuilder, whose count tells writeBody
// when the target size is reached.
class NoteGenerator
{
public:
    using MarkStack = std::array<std::string_view, 3>;

    explicit NoteGenerator(std::uint32_t seed)
        : m_random(seed)
    { }

    // Handed out by reference so that the caller draws from the same sequence; a copy would repeat
    // the draws.
    Random &random() { return m_random; }

    // Builds one complete note file into `xml`; returns the decoded byte counts of title and text.
    std::pair<std::uint64_t, std::uint64_t> build(std::string &xml)
    {
        // The caller passes the same string each time, and clearing it normally keeps its memory
        // for the next note.
        xml.clear();
        const std::string title = makeTitle();
        const std::uint64_t target = pickTextSize(m_random);
        // Chosen once per note, so a note writes its double quotes either as entities throughout
        // or not at all.
        const bool quoteAsEntity = m_random.chance(300);
        const std::size_t style = m_random.below(100); // < 80 Tomboy, < 95 tomboy-ng, else a sync tool

        if (style < 80) {
            xml.append(byteOrderMark);
        }
        if (style < 95) {
            xml.append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<note version=\"0.3\" "sv);
        } else {
            xml.append("<?xml version='1.0' encoding='utf-8' ?>\n<note version=\"0.3\" "sv);
        }
        xml.append(tomboyNamespaces);
        xml.append(">\n  <title>"sv);
        // Written past the TextBuilder, so the title element is not part of the text count; its
        // size is returned separately.
        appendEscaped(xml, title, quoteAsEntity);
        xml.append("</title>\n  <text xml:space=\"preserve\"><note-content version=\"0.1\">"sv);

        TextBuilder text(xml, quoteAsEntity);
        // The title is also the first line of the text, so its bytes count once as title and once
        // more as text.
        writeTitleLine(text, title, style);
        if (target == 0) {
            text.plain("\n\n"sv);
            text.plain(m_random.pick(templateTexts));
        } else {
            writeBody(text, target);
        }
        const std::uint64_t textChars = text.chars();
        xml.append("</note-content></text>\n"sv);
        writeMetadata(xml, quoteAsEntity, style >= 95 ? DateStyle::Utc : DateStyle::Tomboy, style >= 95);
        xml.append("</note>\n"sv);

        // Added only after the body is written. Links made in the body thus draw on earlier notes,
        // and the views that linkTarget returns are not upset by the vector growing.
        m_titles.push_back(title);
        return {title.size(), textChars};
    }

private:
    std::string makeTitle()
    {
        // Duplicates are picked on purpose; every other title is kept unique so that the rate stays near 2%.
        if (!m_titles.empty() && m_random.chance(20)) {
            // Returned as it stands, without going through the uniqueness loop below.
            return m_titles[m_random.below(m_titles.size())];
        }
        std::string title;
        // One roll decides the special forms, so a title gets at most one: 10 to 29 a prefix, 30
        // to 44 a slash, 45 to 54 a date, time or similar ending, 55 to 69 a suffix with awkward
        // characters.
        const std::size_t roll = m_random.below(1000);
        if (roll < 10) {
            title = "New Note " + std::to_string(m_random.between(1, 400));
        } else {
            // Weights in percent for 1 to 8 words. They add up to 100, so the loop always stops at
            // one of them. A wordRoll of 40 becomes 30 after the first weight and 5 after the
            // second, which is below 25, so the title gets 3 words.
            constexpr std::array<std::size_t, 8> weights{10, 25, 25, 15, 10, 7, 5, 3};
            std::size_t wordRoll = m_random.below(100);
            std::size_t words = 1;
            for (const std::size_t weight : weights) {
                if (wordRoll < weight) {
                    break;
                }
                wordRoll -= weight;
                ++words;
            }
            if (roll < 30) {
                title.append(m_random.pick(std::array{"TODO: "sv, "Re: "sv, "Work: "sv, "Idée : "sv}));
            }
            for (std::size_t i = 0; i < words; ++i) {
                // The slash goes only between the first and second word, so a one-word title in
                // that band has none.
                if (i > 0) {
                    // Slashes make titles that cannot be file names as they are.
                    title.append(roll >= 30 && roll < 45 && i == 1 ? "/"sv : " "sv);
                }
                const Word &word
                    = m_random.chance(700) ? m_random.pick(englishWords) : m_random.pick(internationalWords);
                title.append(word.text);
            }
            if (roll >= 45 && roll < 55) {
                title.append(m_random.pick(std::array{" 2011/05/03"sv, " 10:30"sv, " 1/2"sv, " (a:b)"sv}));
            } else if (roll >= 55 && roll < 70) {
                title.append(m_random.pick(std::array{" & More"sv, " <draft>"sv, " \"final\""sv, "?"sv, " | x"sv,
                                                      " *"sv, " \\ backslash"sv, "."sv}));
            }
            // front() needs a non-empty title, which holds because at least one word has been
            // appended.
            if (title.front() >= 'a' && title.front() <= 'z') {
                title.front() = static_cast<char>(title.front() - 'a' + 'A');
            }
        }
        std::string unique = title;
        // insert reports whether the title was new. If "Budget" is taken, "Budget 2" is tried,
        // then "Budget 3", until one goes in.
        for (std::size_t suffix = 2; !m_usedTitles.insert(unique).second; ++suffix) {
            unique = title + " " + std::to_string(suffix);
        }
        return unique;
    }

    void writeTitleLine(TextBuilder &text, std::string_view title, std::size_t style)
    {
        // tomboy-ng underlines the first line; Tomboy leaves it plain.
        const bool underline = style >= 80 && style < 95;
        if (underline) {
            text.open("underline"sv);
        }
        text.text(title);
        if (underline) {
            text.close("underline"sv);
        }
    }

    std::string_view linkTarget()
    {
        // With no titles yet the second test is skipped, and so is its draw. The fixed names may
        // belong to no note, which leaves some links without a target. A view into m_titles stays
        // good only until the next title is added.
        if (m_titles.empty() || m_random.chance(50)) {
            return m_random.pick(std::array{"Start Here"sv, "Using Links in Tomboy"sv, "Überblick"sv});
        }
        return m_titles[m_random.below(m_titles.size())];
    }

    void writeBody(TextBuilder &text, std::uint64_t target)
    {
        text.plain("\n\n"sv);
        bool first = true;
        // The count already includes the title line. The target is a threshold and not a limit:
        // the block that crosses it may run over. From the second block on, the separator adds at
        // least one character, so the loop always gets on.
        while (text.chars() < target) {
            if (!first) {
                const std::size_t roll = m_random.below(100);
                text.plain(roll < 80 ? "\n\n"sv : roll < 95 ? "\n"sv : "\n\n\n"sv);
            }
            first = false;
            // Shares of the blocks: 65% prose, 12% lists, 6% headings, 6% links, 4% code, 4% lines
            // full of markup characters and 3% logs.
            const std::size_t roll = m_random.below(100);
            if (roll < 65) {
                writeProse(text, target);
            } else if (roll < 77) {
                writeList(text, 0, target);
            } else if (roll < 83) {
                writeHeading(text);
            } else if (roll < 89) {
                writeLinks(text);
            } else if (roll < 93) {
                writeCode(text, target);
            } else if (roll < 97) {
                text.text(m_random.pick(markupLines));
            } else {
                writeLog(text, target);
            }
        }
        if (m_random.chance(300)) {
            text.plain('\n');
        }
    }

    void writeProse(TextBuilder &text, std::uint64_t target)
    {
        const std::size_t sentences = m_random.between(2, 7);
        // The first sentence is written regardless; later ones stop once the target is reached.
        // writeCode and writeLog use the same condition.
        for (std::size_t i = 0; i < sentences && (i == 0 || text.chars() < target); ++i) {
            if (i > 0) {
                text.plain(' ');
            }
            writeSentence(text);
        }
    }

    void writeSentence(TextBuilder &text)
    {
        const std::size_t words = m_random.between(4, 16);
        // The step is inside the body, because a marked span uses up several words at once.
        for (std::size_t i = 0; i < words;) {
            if (i > 0) {
                text.plain(' ');
            }
            const std::size_t roll = m_random.below(1000);
            if (roll < 35) {
                // The span is limited to the words that are left, which is at least 1 here, so the
                // sentence keeps its planned length.
                const std::size_t span = m_random.between(1, std::min<std::size_t>(4, words - i));
                writeMarked(text, span);
                i += span;
                continue;
            }
            if (roll < 40) {
                writeInternalLink(text);
            } else if (roll < 43) {
                writeUrl(text);
            } else if (roll < 46) {
                // A line break inside a paragraph, as typed with Shift+Enter or pasted.
                text.plain('\n');
                // Capitalized as at the start of a line. The space before it has already been
                // written, so the line above ends in a space.
                text.word(randomWord(m_random), true);
            } else {
                text.word(randomWord(m_random), i == 0);
            }
            ++i;
        }
        // Four of the nine entries are full stops, so they end about 44% of the sentences.
        text.plain(m_random.pick(std::array{"."sv, "."sv, "."sv, "."sv, "!"sv, "?"sv, "…"sv, ":"sv, ";"sv}));
    }

    // Marks nest up to three deep and never inside themselves, as Tomboy's tag table produces.
    void writeMarked(TextBuilder &text, std::size_t words, std::size_t depth = 0, MarkStack outer = {})
    {
        std::string_view mark = m_random.chance(15) ? "link:broken"sv : m_random.pick(inlineMarks);
        // Looks only at the first `depth` entries of `outer`, the marks now open; the rest are
        // still empty.
        const auto enclosing = [&](std::string_view candidate) {
            return std::find(outer.begin(), outer.begin() + std::ptrdiff_t(depth), candidate)
                != outer.begin() + std::ptrdiff_t(depth);
        };
        // Ends because at most two marks are open at this point and inlineMarks has more than two
        // different ones. The redraw never yields "link:broken".
        while (enclosing(mark)) {
            mark = m_random.pick(inlineMarks);
        }
        // `outer` is passed by value, so a mark recorded here is seen by the nested calls but not
        // by the caller.
        outer[depth] = mark;
        text.open(mark);
        for (std::size_t i = 0; i < words;) {
            if (i > 0) {
                text.plain(' ');
            }
            // The size of MarkStack sets the nesting limit: at depth 2 the first test fails and
            // plain words follow, without a draw for nesting.
            if (depth + 1 < outer.size() && m_random.chance(150)) {
                const std::size_t span = m_random.between(1, words - i);
                writeMarked(text, span, depth + 1, outer);
                i += span;
            } else {
                text.word(randomWord(m_random));
                ++i;
            }
        }
        text.close(mark);
        // Marks that touch without a space, as Tomboy writes a phrase whose style changes partway.
        if (depth == 0 && m_random.chance(50)) {
            // Chosen to differ from the mark just closed. Its word comes on top of the `words`
            // asked for, so the sentence grows by one.
            const std::string_view next = mark == "italic"sv ? "bold"sv : "italic"sv;
            text.open(next);
            text.word(randomWord(m_random));
            text.close(next);
        }
    }

    void writeInternalLink(TextBuilder &text)
    {
        text.open("link:internal"sv);
        // Titles may hold '&', '<' or quotes, so they need the escaping path.
        text.text(linkTarget());
        text.close("link:internal"sv);
    }

    void writeUrl(TextBuilder &text)
    {
        text.open("link:url"sv);
        text.text(m_random.pick(urls));
        text.close("link:url"sv);
    }

    void writeList(TextBuilder &text, int depth, std::uint64_t target)
    {
        text.markup("<list>"sv);
        const std::size_t items = depth == 0 ? m_random.between(2, 8) : m_random.between(1, 4);
        for (std::size_t i = 0; i < items; ++i) {
            // Only the outermost list stops early at the target; a nested one writes its drawn
            // number of items, so that it closes in the usual form.
            const bool last = i + 1 == items || (depth == 0 && text.chars() >= target);
            text.markup(m_random.chance(50) ? "<list-item>"sv : "<list-item dir=\"ltr\">"sv);
            // About 3% of the items stay without text of their own.
            if (!m_random.chance(30)) {
                writeListItemText(text);
            }
            // Depth runs from 0 to 3, so lists go up to four levels deep.
            const bool nested = depth < 3 && m_random.chance(200);
            // Tomboy keeps each item's line break inside the item, except after the very last item.
            if (!last || depth > 0 || nested) {
                text.plain('\n');
            }
            if (nested) {
                // Written before the item's closing tag, since a nested list is part of its parent
                // item. Two outer items "a" and "b" without nesting give the text "a\nb", while a
                // nested list's last item keeps its line break.
                writeList(text, depth + 1, target);
            }
            text.markup("</list-item>"sv);
            if (last) {
                break;
            }
        }
        text.markup("</list>"sv);
    }

    void writeListItemText(TextBuilder &text)
    {
        const std::size_t words = m_random.between(1, 10);
        for (std::size_t i = 0; i < words; ++i) {
            if (i > 0) {
                text.plain(' ');
            }
            const std::size_t roll = m_random.below(100);
            if (roll < 5) {
                writeMarked(text, 1);
            } else if (roll < 7) {
                writeInternalLink(text);
            } else {
                text.word(randomWord(m_random), i == 0);
            }
        }
    }

    void writeHeading(TextBuilder &text)
    {
        const std::string_view size = m_random.chance(500) ? "size:large"sv : "size:huge"sv;
        text.open(size);
        // tomboy-ng sometimes starts a mark with the line break before it.
        if (m_random.chance(250)) {
            text.plain('\n');
        }
        // Opened inside the size mark and closed before it, because XML elements must nest
        // properly.
        text.open("bold"sv);
        const std::size_t words = m_random.between(1, 5);
        for (std::size_t i = 0; i < words; ++i) {
            if (i > 0) {
                text.plain(' ');
            }
            text.word(randomWord(m_random), i == 0);
        }
        text.close("bold"sv);
        text.close(size);
        // A mark that holds only white space still adds its characters to the text.
        if (m_random.chance(150)) {
            text.open("monospace"sv);
            text.plain('\n');
            text.close("monospace"sv);
        }
    }

    void writeLinks(TextBuilder &text)
    {
        // 40% a sentence with one link, 30% a column of 2 to 5 links, 20% a labelled URL and 10%
        // the nested form.
        const std::size_t roll = m_random.below(100);
        if (roll < 40) {
            text.plain(m_random.pick(std::array{"See also "sv, "Siehe auch "sv, "Voir aussi "sv, "参照 "sv}));
            writeInternalLink(text);
            text.plain('.');
        } else if (roll < 70) {
            const std::size_t links = m_random.between(2, 5);
            for (std::size_t i = 0; i < links; ++i) {
                if (i > 0) {
                    text.plain('\n');
                }
                writeInternalLink(text);
            }
        } else if (roll < 90) {
            text.plain("Link: "sv);
            writeUrl(text);
        } else {
            // A URL whose middle Tomboy recognised as a note title: a link inside a link.
            text.open("link:url"sv);
            text.plain("https://bugs.example.net/"sv);
            writeInternalLink(text);
            text.close("link:url"sv);
            // A second URL mark starts right where the first ended, so the text reads as one
            // unbroken address across both marks.
            text.open("link:url"sv);
            text.plain("/+bug/512204"sv);
            text.close("link:url"sv);
        }
    }

    void writeCode(TextBuilder &text, std::uint64_t target)
    {
        const std::size_t lines = m_random.between(1, 6);
        for (std::size_t i = 0; i < lines && (i == 0 || text.chars() < target); ++i) {
            if (i > 0) {
                text.plain('\n');
            }
            // Each line has a mark of its own, and the line breaks between them stay outside the
            // marks.
            text.open("monospace"sv);
            text.text(m_random.pick(codeLines));
            text.close("monospace"sv);
        }
    }

    void writeLog(TextBuilder &text, std::uint64_t target)
    {
        const std::size_t lines = m_random.between(3, 20);
        for (std::size_t i = 0; i < lines && (i == 0 || text.chars() < target); ++i) {
            if (i > 0) {
                text.plain('\n');
            }
            // The number ranges keep each field at its full width without padding: years 2005 to
            // 2016, months 10 to 12, days 10 to 19, hours 10 to 23 and minutes 00 to 09, as in
            // "2009-11-14", a tab, "13:07".
            text.number(2005 + m_random.below(12));
            text.plain('-');
            text.number(10 + m_random.below(3));
            text.plain("-1"sv);
            text.number(m_random.below(10));
            text.plain('\t');
            text.number(10 + m_random.below(14));
            text.plain(":0"sv);
            text.number(m_random.below(10));
            text.plain('\t');
            text.text(m_random.pick(logMessages));
        }
    }

    void writeMetadata(std::string &xml, bool quoteAsEntity, DateStyle dateStyle, bool minimal)
    {
        // 2005-01-01 to the end of 2016, then up to two years of edits.
        const std::int64_t created = 1104537600 + std::int64_t(m_random.below(12u * 365u * 86400u));
        // Each time is the one before plus a non-negative amount, so creation, last change and
        // metadata change come in that order to the second.
        const std::int64_t changed = created + std::int64_t(m_random.below(2u * 365u * 86400u));
        const std::int64_t metadataChanged = changed + std::int64_t(m_random.below(86400u));
        // Drawn for both date styles, although appendDate uses it only for Tomboy's.
        const std::string_view zone = m_random.pick(timeZones);

        xml.append("  <last-change-date>"sv);
        appendDate(xml, changed, m_random.next(), zone, dateStyle);
        xml.append("</last-change-date>\n"sv);
        // Sync-tool notes end here, with the change date as their only metadata.
        if (minimal) {
            return;
        }
        xml.append("  <last-metadata-change-date>"sv);
        appendDate(xml, metadataChanged, m_random.next(), zone, dateStyle);
        xml.append("</last-metadata-change-date>\n  <create-date>"sv);
        appendDate(xml, created, m_random.next(), zone, dateStyle);
        xml.append("</create-date>\n  <cursor-position>"sv);
        xml.append(std::to_string(m_random.below(2000)));
        xml.append("</cursor-position>\n  <width>"sv);
        // Width and height are 0 in about 10% of the notes, and the position fields below are "-1"
        // as often, each drawn on its own.
        xml.append(std::to_string(m_random.chance(100) ? 0 : m_random.between(300, 900)));
        xml.append("</width>\n  <height>"sv);
        xml.append(std::to_string(m_random.chance(100) ? 0 : m_random.between(200, 800)));
        xml.append("</height>\n  <x>"sv);
        xml.append(m_random.chance(100) ? std::string("-1") : std::to_string(m_random.below(1600)));
        xml.append("</x>\n  <y>"sv);
        xml.append(m_random.chance(100) ? std::string("-1") : std::to_string(m_random.below(1000)));
        xml.append("</y>\n"sv);
        // A quarter of the notes belong to a notebook, and 5% of those are also marked as
        // templates. Names such as "Recettes & Cuisine" need escaping.
        if (m_random.chance(250)) {
            xml.append("  <tags>\n    <tag>system:notebook:"sv);
            appendEscaped(xml, m_random.pick(notebooks), quoteAsEntity);
            xml.append("</tag>\n"sv);
            if (m_random.chance(50)) {
                xml.append("    <tag>system:template</tag>\n"sv);
            }
            xml.append("  </tags>\n"sv);
        }
        xml.append(m_random.chance(10) ? "  <open-on-startup>True</open-on-startup>\n"sv
                                       : "  <open-on-startup>False</open-on-startup>\n"sv);
    }

    Random m_random;
    // Holds the title of each built note, repeats included, so a title used twice is also linked
    // to more often.
    std::vector<std::string> m_titles;
    // Holds the titles that went through makeTitle's uniqueness loop, for a quick test whether one
    // is taken.
    std::unordered_set<std::string> m_usedTitles;
};

void writeFile(const std::filesystem::path &path, std::string_view bytes)
{
    std::ofstream out;
    // Unbuffered, so that the whole file goes to the system in one write.
    out.rdbuf()->pubsetbuf(nullptr, 0);
    // Opened only after the buffer setting, which libstdc++ ignores on a file that is already
    // open.
    out.open(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closed explicitly so that an error while closing still reaches the check below. That one
        // check covers a failed open, write or close.
        out.close();
    }
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string manifestXml(Random &random)
{
    // The revision and the id are drawn in separate statements, which fixes their order in the
    // sequence.
    const std::string revision = std::to_string(random.below(500));
    const std::string serverId = makeGuid(random, false);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<manifest xmlns=\"http://beatniksoftware.com/tomboy\">\n"
           "  <last-sync-date>2011-05-10T09:48:40.0000000+02:00</last-sync-date>\n  <last-sync-rev>"
         + revision + "</last-sync-rev>\n  <server-id>" + serverId + "</server-id>\n</manifest>\n";
}

} // namespace

CorpusStats generateCorpus(const std::filesystem::path &dir, std::size_t count, std::uint32_t seed)
{
    std::filesystem::create_directories(dir);

    CorpusStats stats;
    stats.textSizes.reserve(count);
    NoteGenerator generator(seed);
    // A reference to the generator's own source: folders, file names and contents share one
    // sequence, so the order of the calls below is part of the result.
    Random &random = generator.random();

    // Remembers which subfolders exist, so that each is created at its first use and not asked for
    // again.
    std::array<bool, subfolders.size()> created{};
    auto folderFor = [&](std::size_t index) -> std::filesystem::path {
        // Going through a u8string makes the path take the bytes as UTF-8, which matters for
        // "Übertragen/Alt".
        const std::filesystem::path folder
            = dir / std::filesystem::path(std::u8string(subfolders[index].begin(), subfolders[index].end()));
        if (!created[index]) {
            std::filesystem::create_directories(folder);
            created[index] = true;
        }
        return folder;
    };
    // Falls back to the top folder. With 100 per mille about a tenth of the notes land in a
    // subfolder.
    auto randomFolder = [&](std::uint32_t perMilleInSubfolder) -> std::filesystem::path {
        if (random.chance(perMilleInSubfolder)) {
            return folderFor(random.below(subfolders.size()));
        }
        return dir;
    };

    std::unordered_set<std::string> guids;
    auto uniqueGuid = [&]() {
        // Tomboy writes lower-case GUIDs; tomboy-ng's upper-case ones show up in shared folders.
        const bool upperCase = random.chance(100);
        std::string guid;
        // Draws again on a repeat. The set also covers the backup files below, so no two files
        // share a GUID.
        do {
            guid = makeGuid(random, upperCase);
        } while (!guids.insert(guid).second);
        return guid;
    };

    std::string xml;
    xml.reserve(1 << 16);
    for (std::size_t i = 0; i < count; ++i) {
        const std::filesystem::path folder = randomFolder(100);
        const std::string name = uniqueGuid() + ".note";
        const auto [titleBytes, textBytes] = generator.build(xml);
        writeFile(folder / name, xml);
        ++stats.files;
        // The whole file with its markup, whereas the next total holds only the decoded title and
        // text.
        stats.fileBytes += xml.size();
        stats.titleAndTextUtf8Bytes += titleBytes + textBytes;
        stats.textSizes.push_back(textBytes);
    }

    // Files that a scan for "*.note" must pass over.
    const std::size_t others = 2 * ((count + 999) / 1000);
    // Two such files for each started thousand of notes: 1000 notes give 2, 1001 give 4 and 0 give
    // none. They are left out of the stats.
    for (std::size_t i = 0; i < others; ++i) {
        if (i == 0) {
            writeFile(dir / "manifest.xml", manifestXml(random));
            continue;
        }
        if (i == 1) {
            writeFile(dir / "x.txt", "Not a note: only files ending in .note are notes.\n"sv);
            continue;
        }
        const std::filesystem::path folder = randomFolder(500);
        // The first index to get here is 2, so the order is readme, manifest, ".note.bak",
        // ".note~". The two backup kinds therefore appear only from 2001 notes up.
        switch (i % 4) {
        case 0:
            // The returned sizes are dropped on purpose of the stats, which cover notes only. The
            // real notes are already written, so the titles added here cannot turn up in them.
            generator.build(xml);
            writeFile(folder / (uniqueGuid() + ".note.bak"), xml);
            break;
        case 1:
            generator.build(xml);
            writeFile(folder / (uniqueGuid() + ".note~"), xml);
            break;
        case 2:
            writeFile(folder / ("readme-" + std::to_string(i) + ".txt"), "Exported notes live next door.\n"sv);
            break;
        default:
            writeFile(folder / ("manifest-" + std::to_string(i) + ".xml"), manifestXml(random));
            break;
        }
    }
    return stats;
}

} // namespace quillmere::bench
