/*
 * Rewrites a font so that its character map leads straight to the glyphs its "tnum" feature would
 * substitute. The substitutions are gathered from the GSUB table first, because the new character
 * map is built by passing its glyphs through them; the font is then written again around that map,
 * with new table offsets and checksums. Reads go through a bounds-checked Reader, and output grows
 * in a Writer whose reserved places are filled in later. A failed check throws Malformed from any
 * depth, and the entry function turns it into an empty result.
 */
#include "core/theme/tabular_figures.h"

#include <QtEndian>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {

namespace {

struct Malformed : std::runtime_error {
    Malformed() : std::runtime_error("malformed font data") {}
};

// Reads big-endian values at absolute byte offsets. It keeps a reference to the font data, and
// bytes() returns a view into it, so the data must outlive both.
class Reader {
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    quint16 u16(qsizetype at) const
    {
        check(at, 2);
        return qFromBigEndian<quint16>(m_data.constData() + at);
    }
    qint16 s16(qsizetype at) const { return qint16(u16(at)); }
    quint32 u32(qsizetype at) const
    {
        check(at, 4);
        return qFromBigEndian<quint32>(m_data.constData() + at);
    }
    QByteArrayView bytes(qsizetype at, qsizetype length) const
    {
        check(at, length);
        return QByteArrayView(m_data.constData() + at, length);
    }

private:
    void check(qsizetype at, qsizetype length) const
    {
        // A read may end exactly at the end of the data. Offsets computed from the font's own
        // fields are not checked elsewhere before use, so this test is what stops a bad one.
        if (at < 0 || length < 0 || at + length > m_data.size())
            throw Malformed();
    }
    const QByteArray &m_data;
};

class Writer {
public:
    // Keeps only the low 16 bits, which u32 relies on for its second half.
    void u16(quint32 v)
    {
        m_out.push_back(char(v >> 8));
        m_out.push_back(char(v));
    }
    void u32(quint32 v)
    {
        u16(v >> 16);
        u16(v);
    }
    void bytes(QByteArrayView b) { m_out.append(b.data(), std::size_t(b.size())); }
    void zeros(qsizetype n) { m_out.append(std::size_t(n), '\0'); }
    void pad4()
    {
        while (m_out.size() % 4)
            m_out.push_back('\0');
    }
    void reserve(qsizetype n) { m_out.reserve(std::size_t(n)); }
    qsizetype size() const { return qsizetype(m_out.size()); }
    // The pointer is good only until the next write, since growing the buffer can move it.
    char *at(qsizetype offset) { return m_out.data() + offset; }
    QByteArrayView view() const { return QByteArrayView(m_out.data(), size()); }
    QByteArray data() const { return view().toByteArray(); }

private:
    std::string m_out;
};

struct TableRecord {
    quint32 tag;
    quint32 offset;
    quint32 length;
};

// Packs four characters the way u32 reads them from the font, so "tnum" becomes 0x746E756D and
// compares directly. The quint8 casts keep a negative char from spreading its sign over the higher
// bytes.
constexpr quint32 tag(const char (&t)[5])
{
    return quint32(quint8(t[0])) << 24 | quint32(quint8(t[1])) << 16 | quint32(quint8(t[2])) << 8 | quint32(quint8(t[3]));
}

std::vector<TableRecord> readDirectory(const Reader &r)
{
    const quint16 count = r.u16(4);
    std::vector<TableRecord> tables;
    for (quint16 i = 0; i < count; ++i) {
        // Records are 16 bytes each after a 12-byte header. The old checksum at byte 4 of a record
        // is skipped, as new ones are computed on writing.
        const qsizetype at = 12 + 16 * i;
        tables.push_back({r.u32(at), r.u32(at + 8), r.u32(at + 12)});
    }
    return tables;
}

// Lists the glyphs a subtable applies to. The position in the list is the coverage index that
// format 2 substitutions use to find their replacement, so the order must be kept and nothing
// dropped.
std::vector<quint16> coverage(const Reader &r, qsizetype at)
{
    std::vector<quint16> glyphs;
    const quint16 format = r.u16(at);
    if (format == 1) {
        const quint16 count = r.u16(at + 2);
        for (quint16 i = 0; i < count; ++i)
            glyphs.push_back(r.u16(at + 4 + 2 * i));
    } else if (format == 2) {
        const quint16 ranges = r.u16(at + 2);
        for (quint16 i = 0; i < ranges; ++i) {
            const qsizetype range = at + 4 + 6 * i;
            // The counter is wider than a glyph number: with 16 bits, a range ending at 65535
            // would wrap to 0 and never finish.
            for (quint32 g = r.u16(range); g <= r.u16(range + 2); ++g)
                glyphs.push_back(quint16(g));
        }
    } else {
        throw Malformed();
    }
    return glyphs;
}

// One single-substitution subtable (type 1) into the map.
void readSingleSubstitution(const Reader &r, qsizetype at, std::map<quint16, quint16> &out)
{
    const quint16 format = r.u16(at);
    const auto glyphs = coverage(r, at + r.u16(at + 2));
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        quint16 to;
        // Format 1 adds one signed delta to every covered glyph, modulo 65536; format 2 stores a
        // separate replacement for each coverage index.
        if (format == 1)
            to = quint16(glyphs[i] + r.s16(at + 4));
        else if (format == 2)
            to = r.u16(at + 6 + 2 * qsizetype(i));
        else
            throw Malformed();
        // emplace leaves an existing entry alone, so when two subtables of a lookup cover the same
        // glyph the first one decides, as in OpenType shaping.
        out.emplace(glyphs[i], to);
    }
}

// The glyph substitutions of every "tnum" lookup, applied in lookup order.
std::map<quint16, quint16> tabularSubstitutions(const Reader &r, qsizetype gsub)
{
    const qsizetype featureList = gsub + r.u16(gsub + 6);
    const qsizetype lookupList = gsub + r.u16(gsub + 8);
    // The set removes lookups that several feature records share, for instance one per script, and
    // yields them in ascending index, which is the order they apply in.
    std::set<quint16> lookups;
    const quint16 features = r.u16(featureList);
    for (quint16 i = 0; i < features; ++i) {
        const qsizetype record = featureList + 2 + 6 * i;
        if (r.u32(record) != tag("tnum"))
            continue;
        const qsizetype feature = featureList + r.u16(record + 4);
        const quint16 count = r.u16(feature + 2);
        for (quint16 k = 0; k < count; ++k)
            lookups.insert(r.u16(feature + 4 + 2 * k));
    }

    std::map<quint16, quint16> result;
    for (const quint16 index : lookups) {
        if (index >= r.u16(lookupList))
            throw Malformed();
        const qsizetype lookup = lookupList + r.u16(lookupList + 2 + 2 * index);
        const quint16 type = r.u16(lookup);
        std::map<quint16, quint16> step;
        for (quint16 s = 0; s < r.u16(lookup + 4); ++s) {
            qsizetype sub = lookup + r.u16(lookup + 6 + 2 * s);
            quint16 subType = type;
            if (type == 7) { // extension: the real subtable lies further away
                subType = r.u16(sub + 2);
                // The extension's offset is 32 bits wide and counts from the extension subtable
                // itself, not from the lookup.
                sub += r.u32(sub + 4);
            }
            if (subType == 1)
                readSingleSubstitution(r, sub, step);
        }
        // Later lookups see the output of earlier ones.
        for (auto &[from, to] : result)
            if (auto hit = step.find(to); hit != step.end())
                to = hit->second;
        // Adds glyphs that no earlier lookup changed. If one lookup maps 20 to 50 and the next
        // maps 50 to 70, the loop above turns the first entry into 20 to 70 and this one adds 50
        // to 70. A glyph already in the result keeps its chained value.
        for (const auto &[from, to] : step)
            result.emplace(from, to);
    }
    return result;
}

// Code point to glyph, in code point order once sorted.
using CodeMap = std::vector<std::pair<quint32, quint16>>;

// Sorted by code point; of two subtables that map one code point, the later one wins.
void sortCodes(CodeMap &map)
{
    // The sort must be stable: equal code points stay in reading order, which is what lets the
    // later subtable win below.
    std::stable_sort(map.begin(), map.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    CodeMap unique;
    unique.reserve(map.size());
    for (const auto &entry : map) {
        if (!unique.empty() && unique.back().first == entry.first)
            unique.back() = entry;
        else
            unique.push_back(entry);
    }
    map = std::move(unique);
}

void readFormat4(const Reader &r, qsizetype at, CodeMap &out)
{
    const quint16 segCount = r.u16(at + 6) / 2;
    const qsizetype ends = at + 14;
    // The extra 2 skips a padding word between the end codes and the start codes.
    const qsizetype starts = ends + 2 * segCount + 2;
    const qsizetype deltas = starts + 2 * segCount;
    const qsizetype rangeOffsets = deltas + 2 * segCount;
    for (quint16 i = 0; i < segCount; ++i) {
        const quint32 start = r.u16(starts + 2 * i), end = r.u16(ends + 2 * i);
        const quint16 delta = r.u16(deltas + 2 * i);
        const quint16 rangeOffset = r.u16(rangeOffsets + 2 * i);
        // 0xFFFF is left out because it only closes the segment list; writeFormat4 adds that
        // closing segment itself.
        for (quint32 c = start; c <= end && c != 0xFFFF; ++c) {
            quint16 glyph;
            if (rangeOffset == 0) {
                glyph = quint16(c + delta);
            } else {
                // The range offset counts from its own position in the array, not from the start
                // of the subtable. A 0 found there means no glyph and must not have the delta
                // added.
                glyph = r.u16(rangeOffsets + 2 * i + rangeOffset + 2 * (c - start));
                if (glyph)
                    glyph = quint16(glyph + delta);
            }
            if (glyph)
                out.emplace_back(c, glyph);
        }
    }
}

void readFormat12(const Reader &r, qsizetype at, CodeMap &out)
{
    const quint32 groups = r.u32(at + 12);
    for (quint32 i = 0; i < groups; ++i) {
        const qsizetype group = at + 16 + 12 * qsizetype(i);
        const quint32 start = r.u32(group), end = r.u32(group + 4), glyph = r.u32(group + 8);
        // The upper bound is the last Unicode code point. It also keeps the counter below from
        // wrapping, which an end of 0xFFFFFFFF would cause.
        if (end < start || end > 0x10FFFF)
            throw Malformed();
        for (quint32 c = start; c <= end; ++c)
            if (glyph + (c - start))
                out.emplace_back(c, quint16(glyph + (c - start)));
    }
}

// Platform 0 is Unicode; on platform 3 (Windows), encoding 1 covers the 16-bit range and 10 the
// full range. Subtables outside these use other character codes and must not enter the shared map.
bool isUnicodeRecord(quint16 platform, quint16 encoding)
{
    return platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
}

// Needs the map sorted with unique code points, as sortCodes leaves it. Codes from 0xFFFF up do
// not fit this format and are left to format 12.
QByteArray writeFormat4(const CodeMap &map)
{
    struct Segment {
        quint32 start, end;
        quint16 delta;
    };
    std::vector<Segment> segments;
    for (const auto &[code, glyph] : map) {
        if (code >= 0xFFFF)
            break;
        // Consecutive codes with equal deltas share a segment: code 48 to glyph 100 and 49 to 101
        // both give 52. A negative difference wraps, so code 48 to glyph 16 gives 65504, and
        // adding 48 again modulo 65536 returns 16.
        const quint16 delta = quint16(glyph - code);
        if (!segments.empty() && segments.back().end + 1 == code && segments.back().delta == delta)
            segments.back().end = code;
        else
            segments.push_back({code, code, delta});
    }
    // The format requires a last segment ending at 0xFFFF. Its delta of 1 wraps that code to glyph
    // 0, the missing glyph.
    segments.push_back({0xFFFF, 0xFFFF, 1});

    const quint32 segCount = quint32(segments.size());
    const quint32 length = 16 + 8 * segCount;
    // The length field has 16 bits, so at most 8189 segments fit. Beyond that the whole conversion
    // is given up.
    if (length > 0xFFFF)
        throw Malformed();
    quint32 entrySelector = 0;
    // Finds the largest power of two not above the segment count, for the header's binary search
    // fields. Ten segments give a selector of 3, a search range of 16 and a remainder of 20 - 16 =
    // 4.
    while ((2u << entrySelector) <= segCount)
        ++entrySelector;
    const quint32 searchRange = 2u << entrySelector;

    Writer w;
    w.u16(4);
    w.u16(length);
    w.u16(0);
    w.u16(segCount * 2);
    w.u16(searchRange);
    w.u16(entrySelector);
    w.u16(segCount * 2 - searchRange);
    for (const auto &s : segments)
        w.u16(s.end);
    w.u16(0);
    for (const auto &s : segments)
        w.u16(s.start);
    for (const auto &s : segments)
        w.u16(s.delta);
    // Zero range offsets mean that each glyph comes from the delta alone, so no glyph array
    // follows.
    for (std::size_t i = 0; i < segments.size(); ++i)
        w.u16(0);
    return w.data();
}

QByteArray writeFormat12(const CodeMap &map)
{
    struct Group {
        quint32 start, end, glyph;
    };
    std::vector<Group> groups;
    for (const auto &[code, glyph] : map) {
        // A group grows only while code and glyph both rise by one; a gap in either starts a new
        // group. Like format 4, this relies on the sorted map.
        if (!groups.empty() && groups.back().end + 1 == code && groups.back().glyph + (code - groups.back().start) == glyph)
            groups.back().end = code;
        else
            groups.push_back({code, code, glyph});
    }
    Writer w;
    w.u16(12);
    w.u16(0);
    w.u32(16 + 12 * quint32(groups.size()));
    w.u32(0);
    w.u32(quint32(groups.size()));
    for (const auto &g : groups) {
        w.u32(g.start);
        w.u32(g.end);
        w.u32(g.glyph);
    }
    return w.data();
}

// The character map rebuilt with its Unicode subtables remapped; any other subtable is kept as it was.
QByteArray remappedCmap(const Reader &r, qsizetype cmap, const std::map<quint16, quint16> &substitutions)
{
    struct Record {
        quint16 platform, encoding;
        quint32 offset;
        quint16 format;
    };
    std::vector<Record> records;
    CodeMap map;
    for (quint16 i = 0; i < r.u16(cmap + 2); ++i) {
        const qsizetype at = cmap + 4 + 8 * i;
        Record rec{r.u16(at), r.u16(at + 2), r.u32(at + 4), 0};
        rec.format = r.u16(cmap + rec.offset);
        if (isUnicodeRecord(rec.platform, rec.encoding)) {
            if (rec.format == 4)
                readFormat4(r, cmap + rec.offset, map);
            else if (rec.format == 12)
                readFormat12(r, cmap + rec.offset, map);
        }
        records.push_back(rec);
    }
    // Entries from the Unicode subtables in formats 4 and 12 are merged here, so the rewritten
    // subtables all draw on one map and agree with each other.
    sortCodes(map);
    bool changed = false;
    for (auto &[code, glyph] : map) {
        if (auto hit = substitutions.find(glyph); hit != substitutions.end()) {
            glyph = hit->second;
            changed = true;
        }
    }
    // The feature exists but no mapped character reaches a glyph it replaces, so a rewrite would
    // gain nothing; the caller gets an empty result.
    if (!changed)
        throw Malformed();

    Writer w;
    w.u16(0);
    w.u16(quint16(records.size()));
    const qsizetype header = 4 + 8 * qsizetype(records.size());
    QByteArray body;
    std::map<quint32, quint32> placed; // old offset, or a marker of a new subtable, to its new offset
    // These keys share a map with real offsets. They cannot clash in a font smaller than about 4
    // GiB, because reading the format at such an offset would already have thrown.
    const quint32 newFormat4 = 0xFFFFFFF4, newFormat12 = 0xFFFFFFFC;
    // Stores a subtable once per key and returns its offset from the start of the table. Records
    // that shared a subtable before still share it, and rewritten ones of the same format share a
    // single copy.
    auto place = [&](quint32 key, QByteArrayView bytes) {
        auto it = placed.find(key);
        if (it != placed.end())
            return it->second;
        const quint32 offset = quint32(header + body.size());
        body.append(bytes);
        while (body.size() % 4)
            body.append('\0');
        placed.emplace(key, offset);
        return offset;
    };
    for (const auto &rec : records) {
        quint32 offset;
        if (isUnicodeRecord(rec.platform, rec.encoding) && rec.format == 4) {
            offset = place(newFormat4, writeFormat4(map));
        } else if (isUnicodeRecord(rec.platform, rec.encoding) && rec.format == 12) {
            offset = place(newFormat12, writeFormat12(map));
        } else {
            const qsizetype at = cmap + rec.offset;
            const quint16 format = rec.format;
            // The length field differs by format: 32 bits at byte 4 for 8, 10, 12 and 13, 32 bits
            // at byte 2 for 14, and 16 bits at byte 2 for the rest.
            const quint32 length = (format == 8 || format == 10 || format == 12 || format == 13) ? r.u32(at + 4)
                                   : format == 14                                             ? r.u32(at + 2)
                                                                                              : r.u16(at + 2);
            offset = place(rec.offset, r.bytes(at, length));
        }
        w.u16(rec.platform);
        w.u16(rec.encoding);
        w.u32(offset);
    }
    w.bytes(body);
    return w.data();
}

// Sums big-endian 32-bit words, wrapping on overflow. A trailing part is filled with zero bytes,
// so the result is the same whether or not the table's padding is included.
quint32 checksum(QByteArrayView data)
{
    quint32 sum = 0;
    const char *bytes = data.constData();
    const qsizetype whole = data.size() / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4)
        sum += qFromBigEndian<quint32>(bytes + i);
    quint32 last = 0;
    for (qsizetype i = whole; i < whole + 4; ++i)
        last = last << 8 | quint8(i < data.size() ? bytes[i] : 0);
    return whole < data.size() ? sum + last : sum;
}

} // namespace

std::optional<QByteArray> withTabularFigures(const QByteArray &font)
{
    try {
        const Reader r(font);
        const auto tables = readDirectory(r);
        auto find = [&](quint32 t) {
            auto it = std::find_if(tables.begin(), tables.end(), [t](const TableRecord &x) { return x.tag == t; });
            // A font without a GSUB or cmap table ends here and yields an empty result.
            if (it == tables.end())
                throw Malformed();
            return *it;
        };
        const auto substitutions = tabularSubstitutions(r, find(tag("GSUB")).offset);
        if (substitutions.empty())
            return std::nullopt;
        const QByteArray cmap = remappedCmap(r, find(tag("cmap")).offset, substitutions);

        // Same tables in the same order, the character map replaced; checksums made anew.
        const quint16 count = quint16(tables.size());
        quint16 entrySelector = 0;
        while ((2u << entrySelector) <= count)
            ++entrySelector;
        const quint16 searchRange = quint16(16u << entrySelector);
        Writer w;
        w.reserve(font.size() + cmap.size() + 16 * count + 4 * count);
        w.u32(r.u32(0));
        w.u16(count);
        w.u16(searchRange);
        w.u16(entrySelector);
        w.u16(count * 16 - searchRange);
        const qsizetype directory = w.size();
        // Holds the directory's place: offsets and checksums are known only as each table is
        // written, and the loop fills them in.
        w.zeros(16 * count);
        qsizetype headOffset = -1;
        for (quint16 i = 0; i < count; ++i) {
            const auto &t = tables[i];
            QByteArrayView data = t.tag == tag("cmap") ? QByteArrayView(cmap) : r.bytes(t.offset, t.length);
            // Declared outside the branch because data becomes a view of it and is still read
            // further down.
            QByteArray head;
            if (t.tag == tag("head")) {
                if (data.size() < 12)
                    throw Malformed();
                head = data.toByteArray();
                // Bytes 8 to 11 hold the whole-file checksum adjustment, which must count as zero
                // both in this table's checksum and in the file's sum.
                head.replace(8, 4, QByteArray(4, '\0'));
                data = head;
                headOffset = w.size();
            }
            const quint32 offset = quint32(w.size());
            w.bytes(data);
            w.pad4();
            // Taken after the table is appended, since appending can move the buffer.
            char *record = w.at(directory + 16 * i);
            qToBigEndian<quint32>(t.tag, record);
            qToBigEndian<quint32>(checksum(data), record + 4);
            qToBigEndian<quint32>(offset, record + 8);
            // The recorded length leaves out the padding, while the next table starts after it.
            qToBigEndian<quint32>(quint32(data.size()), record + 12);
        }
        // Must come last, once the directory is complete, because the sum covers the entire file.
        // The subtraction wraps modulo 2^32, and a font without a head table skips this step.
        if (headOffset >= 0)
            qToBigEndian<quint32>(0xB1B0AFBA - checksum(w.view()), w.at(headOffset + 8));
        return w.data();
    } catch (const Malformed &) {
        // Only malformed data becomes an empty result; other exceptions, such as a failed
        // allocation, pass to the caller.
        return std::nullopt;
    }
}

} // namespace velmora
