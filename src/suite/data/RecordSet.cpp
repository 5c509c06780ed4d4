// SPDX-License-Identifier: Apache-2.0
#include "RecordSet.h"

#include "WallClock.h"
#include "platform/Exceptions.h"
#include "platform/Memoria.h"
#include "platform/Paralelo.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <numeric>

namespace {

// Stores rows column by column: numbers in a vector, texts joined in one byte arena with the end
// offset of each, and Nulls in a bitmap. A row is built with one append per column and then
// EndRow; an append of what the engine gave may change the kind of its column. A set can also be
// merged, holding source sets and a list of (source, row) pairs that At resolves for the readers;
// changes call Materialize first. Gathering builds one set from rows of several, and a set can be
// written to a block of bytes and read back.
bool BitAt(const std::vector<uint64_t>& bits, int index)
{
    return (bits[static_cast<size_t>(index) >> 6] >> (index & 63)) & 1U;
}

// An integer as its field type holds it: a smallint keeps 16 bits, an integer 32.
int64_t AsTypeHolds(TFieldType type, int64_t value)
{
    // A stored 70000 comes out of a smallint column as 4464. AsVariant and ReadString narrow this
    // way; AsInteger returns the stored number of an integer column as it is.
    if (type == ftSmallint) return static_cast<int16_t>(value);
    if (type == ftLargeint) return value;
    return static_cast<int>(value);
}

}  // namespace

int TRecordSet::AddColumn(const TColumnInfo& info)
{
    Materialize();
    // The rows already there would have no value in the new column, and the count check in EndRow
    // could not hold.
    if (rowCount_ > 0)
        throw EDatabaseError(QStringLiteral("Cannot add a column to a record set with rows"));
    ColumnData c;
    c.Info = info;
    c.Kind = StorageKindOf(info.DataType);
    columns_.push_back(std::move(c));
    return ColumnCount() - 1;
}

const TColumnInfo& TRecordSet::Column(int col) const
{
    if (col < 0 || col >= ColumnCount())
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(col));
    return columns_[static_cast<size_t>(col)].Info;
}

int TRecordSet::ColumnIndex(const QString& name) const
{
    // With repeated names the first column wins; -1 means there is none.
    for (int i = 0; i < ColumnCount(); ++i)
        if (columns_[static_cast<size_t>(i)].Info.Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Ends each append, after the value itself is stored: c.Count is still the row being written when
// its bit is set. A new word is added on every 64th row; with Count 64 the word is 1, one past a
// bitmap of one word. Calling it twice for a value would shift the bits of all later rows.
void TRecordSet::MarkNull(ColumnData& c, bool isNull)
{
    const size_t word = static_cast<size_t>(c.Count) >> 6;
    if (word >= c.Nulls.size())
        c.Nulls.push_back(0);
    if (isNull)
        c.Nulls[word] |= uint64_t(1) << (c.Count & 63);
    ++c.Count;
}

void TRecordSet::AppendNull(int col)
{
    ColumnData& c = Writable(col);
    // A Null still takes a slot, so that the vectors can be indexed by row: a 0 for numbers, a
    // repeated end offset, which makes an empty range, for texts.
    switch (c.Kind) {
    case TStorageKind::Integer: case TStorageKind::Boolean: c.Ints.push_back(0); break;
    case TStorageKind::Float: case TStorageKind::DateTime: c.Floats.push_back(0); break;
    case TStorageKind::Text: c.Ends.push_back(static_cast<uint32_t>(c.Arena.size())); break;
    }
    MarkNull(c, true);
}

void TRecordSet::AppendInteger(int col, int64_t value)
{
    ColumnData& c = Writable(col);
    switch (c.Kind) {
    case TStorageKind::Integer: c.Ints.push_back(value); break;
    case TStorageKind::Boolean: c.Ints.push_back(value != 0); break;
    case TStorageKind::Float: case TStorageKind::DateTime:
        c.Floats.push_back(static_cast<double>(value)); break;
    // AppendTextUtf8 does its own MarkNull, so this returns rather than break; otherwise the value
    // would be counted twice.
    case TStorageKind::Text: AppendTextUtf8(c, QByteArray::number(qlonglong(value))); return;
    }
    MarkNull(c, false);
}

void TRecordSet::AppendFloat(int col, double value)
{
    ColumnData& c = Writable(col);
    switch (c.Kind) {
    case TStorageKind::Integer:
        // SQLite types values, not columns: SUM(x) gives 100 on one row and 10.5 on the next.
        // Widen the column instead of truncating (or overflowing) the value.
        PromoteToFloat(c);
        c.Floats.push_back(value);
        break;
    case TStorageKind::Boolean: c.Ints.push_back(value != 0); break;
    case TStorageKind::Float: case TStorageKind::DateTime: c.Floats.push_back(value); break;
    // 17 significant digits let any finite double be read back exactly.
    case TStorageKind::Text: AppendTextUtf8(c, QByteArray::number(value, 'g', 17)); return;
    }
    MarkNull(c, false);
}

// Rows stay where they are, so Nulls and Count need no change; the 0 under a Null becomes 0.0. The
// declared type changes too, so readers and later gathers see a float column. Integers beyond 2^53
// are rounded to the nearest double.
void TRecordSet::PromoteToFloat(ColumnData& c)
{
    c.Floats.reserve(c.Ints.capacity());
    c.Floats.assign(c.Ints.begin(), c.Ints.end());
    c.Ints.clear();
    c.Ints.shrink_to_fit();
    c.Kind = TStorageKind::Float;
    c.Info.DataType = ftFloat;
}

// SQLite types values, not columns: a text that is no number in a numeric column turns the
// column into texts (the numbers before it written as they read), so the value is kept as the
// engine gave it and a reader's conversion tells which row holds it.
void TRecordSet::PromoteToText(ColumnData& c)
{
    // Built apart, since the old numbers are read while their texts are written, and moved over c
    // at the end.
    ColumnData text;
    text.Info = c.Info;
    text.Info.DataType = ftString;
    text.Kind = TStorageKind::Text;
    text.Nulls = c.Nulls;
    text.Count = c.Count;
    text.Ends.reserve(size_t(c.Count));
    for (int r = 0; r < c.Count; ++r) {
        // A Null adds no bytes but does get its end offset below. The floats 1, Null and 10.5 give
        // the arena "110.5" with ends 1, 1 and 5.
        if (!BitAt(c.Nulls, r))
            text.Arena.append(
                c.Kind == TStorageKind::DateTime ? WallClock::Format(c.Floats[size_t(r)]).toUtf8()
                : c.Kind == TStorageKind::Float  ? QByteArray::number(c.Floats[size_t(r)], 'g', 17)
                                                 : QByteArray::number(qlonglong(c.Ints[size_t(r)])));
        text.Ends.push_back(static_cast<uint32_t>(text.Arena.size()));
    }
    c = std::move(text);
}

void TRecordSet::AppendTextUtf8(ColumnData& c, const QByteArray& utf8)
{
    c.Arena.append(utf8);
    c.Ends.push_back(static_cast<uint32_t>(c.Arena.size()));
    MarkNull(c, false);
}

void TRecordSet::AppendUtf8(int col, const char* data, int length)
{
    ColumnData& c = Writable(col);
    if (c.Kind == TStorageKind::Text) {
        // The bytes go in undecoded, so what is not valid UTF-8, such as a BLOB, is kept as well.
        c.Arena.append(data, length);
        c.Ends.push_back(static_cast<uint32_t>(c.Arena.size()));
        MarkNull(c, false);
        return;
    }
    AppendText(col, QString::fromUtf8(data, length));
}

void TRecordSet::AppendStoredText(int col, const char* data, int length)
{
    ColumnData& c = Writable(col);
    // Unlike AppendText, no attempt is made to read a number: "007" stays "007" and turns an
    // integer column into texts, where AppendText would store 7. Date columns go on to AppendUtf8,
    // which tries to parse the text.
    if (c.Kind == TStorageKind::Integer || c.Kind == TStorageKind::Float ||
        c.Kind == TStorageKind::Boolean) {
        PromoteToText(c);
        AppendTextUtf8(c, QByteArray(data, length));
        return;
    }
    AppendUtf8(col, data, length);
}

void TRecordSet::AppendText(int col, QStringView value)
{
    ColumnData& c = Writable(col);
    switch (c.Kind) {
    case TStorageKind::Text:
        AppendTextUtf8(c, value.toUtf8());
        return;
    case TStorageKind::DateTime: {
        TDateTime parsed = 0;
        // A text that is no date turns the column into texts instead of raising, so the rows read
        // so far and this one are all kept.
        if (WallClock::Parse(value, parsed)) {
            AppendFloat(col, parsed);
        } else {
            PromoteToText(c);
            AppendTextUtf8(c, value.toUtf8());
        }
        return;
    }
    default:
        // Reached by numeric and boolean columns. AppendAsRead calls back into AppendText only for
        // date and text columns, so the two cannot loop.
        AppendAsRead(col, Variant(value.toString()));
    }
}

// What the engine gave keeps its value (see PromoteToText); an edit of a value (SetValue,
// AppendVariant) that does not fit its column raises instead.
void TRecordSet::AppendAsRead(int col, const Variant& value)
{
    ColumnData& c = Writable(col);
    if (value.isString() && c.Kind == TStorageKind::DateTime) {
        AppendText(col, value.toString());
        return;
    }
    if (value.isString() && (c.Kind == TStorageKind::Integer || c.Kind == TStorageKind::Float)) {
        bool numero = true;
        int64_t entero = 0;
        double real = 0;
        // A database writes its numbers with ".", whatever the regional settings.
        static const TFormatSettings deLaBase = TFormatSettings::English();
        // The conversion comes before anything is appended, so on failure the column still holds
        // complete earlier rows and can be promoted. An integer column with 1 and 2 that receives
        // "12x" ends as the texts "1", "2" and "12x".
        try {
            c.Kind == TStorageKind::Integer ? void(entero = value.toInt64(deLaBase))
                                            : void(real = value.toDouble(deLaBase));
        } catch (const EVariantError&) {
            numero = false;
        }
        if (!numero) {
            PromoteToText(c);
            AppendTextUtf8(c, value.toString().toUtf8());
        } else if (c.Kind == TStorageKind::Integer) {
            AppendInteger(col, entero);
        } else {
            AppendFloat(col, real);
        }
        return;
    }
    AppendVariant(col, value);
}

void TRecordSet::AppendVariant(int col, const Variant& value)
{
    if (value.isNull() || value.isEmpty()) {
        AppendNull(col);
        return;
    }
    const ColumnData& c = Writable(col);
    switch (c.Kind) {
    case TStorageKind::Integer: AppendInteger(col, value.toInt64()); break;
    case TStorageKind::Boolean: AppendInteger(col, value.toBool()); break;
    case TStorageKind::Float: AppendFloat(col, value.toDouble()); break;
    case TStorageKind::DateTime:
        if (value.isString()) {
            TDateTime parsed = 0;
            // Raises where AppendText would turn the column into texts: an edited value must not
            // change the type of the whole column.
            if (!WallClock::Parse(value.toString(), parsed))
                throw EConvertError(
                    QStringLiteral("'%1' no es una fecha y hora válida").arg(value.toString()));
            AppendFloat(col, parsed);
        } else {
            AppendFloat(col, value.toDateTime());
        }
        break;
    case TStorageKind::Text:
        // Dates are written by WallClock, as PromoteToText does, so a text column holds them in
        // one form.
        AppendText(col, value.kind() == Variant::Kind::Date
                            ? WallClock::Format(value.toDateTime()) : value.toString());
        break;
    }
}

void TRecordSet::EndRow()
{
    Materialize();
    ++rowCount_;
    // Each column must have received exactly one value since the previous EndRow: when the third
    // row ends, every Count has to be 3. A skipped column and one filled twice both fail.
    for (const ColumnData& c : columns_)
        if (c.Count != rowCount_)
            throw EDatabaseError(QStringLiteral("Record set row %1 is incomplete").arg(rowCount_));
}

// Copies through the ordinary append methods, so a value whose kind differs from the target column
// is converted, or the column is promoted.
void TRecordSet::AppendFrom(int col, const ColumnData& c, int row)
{
    const auto r = static_cast<size_t>(row);
    if (BitAt(c.Nulls, row)) {
        AppendNull(col);
        return;
    }
    switch (c.Kind) {
    case TStorageKind::Integer: case TStorageKind::Boolean: AppendInteger(col, c.Ints[r]); break;
    case TStorageKind::Float: case TStorageKind::DateTime: AppendFloat(col, c.Floats[r]); break;
    case TStorageKind::Text: {
        // A text runs from the end of the one before it to its own end. With ends 3, 3 and 7, row
        // 1 is empty and row 2 takes bytes 3 to 6.
        const uint32_t begin = row == 0 ? 0 : c.Ends[r - 1];
        AppendUtf8(col, c.Arena.constData() + begin, static_cast<int>(c.Ends[r] - begin));
        break;
    }
    }
}

void TRecordSet::AppendRow(const TRecordSet& other, int row)
{
    // Columns are matched by position, not by name; `other` needs at least as many as this set, or
    // At raises.
    for (int col = 0; col < ColumnCount(); ++col) {
        const TValueAt v = other.At(row, col);
        AppendFrom(col, v.C, v.Row);
    }
    EndRow();
}

// The slower way for GatherColumns, used when the sources hold a column in different kinds. Going
// value by value lets the target change kind midway: 100 from an integer source and then 10.5 from
// a float one leave a float column with both.
void TRecordSet::AppendColumn(TRecordSet& rs, int c, const std::vector<const TRecordSet*>& sources,
                              const std::vector<TRowOf>& rows)
{
    const auto col = static_cast<size_t>(c);
    ColumnData& into = rs.columns_[col];
    // Room for this column only: the sources still hold the columns after it.
    into.Nulls.reserve((rows.size() + 63) / 64);
    switch (into.Kind) {
    case TStorageKind::Integer: case TStorageKind::Boolean: into.Ints.reserve(rows.size()); break;
    case TStorageKind::Float: case TStorageKind::DateTime: into.Floats.reserve(rows.size()); break;
    case TStorageKind::Text: into.Ends.reserve(rows.size()); break;
    }
    for (const TRowOf& f : rows)
        rs.AppendFrom(c, sources[static_cast<size_t>(f.Source)]->columns_[col], f.Row);
}

void TRecordSet::CopyColumn(ColumnData& into, const std::vector<const TRecordSet*>& sources,
                            size_t col, const std::vector<TRowOf>& rows)
{
    // Every source holds the column in `into`'s kind, so values (a Null is a 0 or an empty
    // text) are copied as they are, over ranges of whole null words, one range per thread.
    const size_t n = rows.size();
    const size_t words = (n + 63) / 64;
    // One part for each 256 null words, that is 16384 rows, with at least one part and at most
    // what HilosDisponibles gives.
    const int parts = static_cast<int>(std::clamp<size_t>(words / 256, 1, HilosDisponibles(8)));
    // Rounded up so that the parts cover every word. For 100000 rows there are 1563 words; in 6
    // parts that is 261 words, or 16704 rows each, and the last part is cut at row 100000 by the
    // min below. Because parts meet at word borders, no two threads write the same word of Nulls,
    // where one could undo the bit of the other.
    const size_t wordsPerPart = (words + static_cast<size_t>(parts) - 1) / static_cast<size_t>(parts);
    const auto range = [&](int p) {
        return std::pair{std::min(n, static_cast<size_t>(p) * wordsPerPart * 64),
                         std::min(n, static_cast<size_t>(p + 1) * wordsPerPart * 64)};
    };
    const auto from = [&](size_t i) -> const ColumnData& {
        return sources[static_cast<size_t>(rows[i].Source)]->columns_[col];
    };
    // Sized and zeroed before the threads start: markNull only sets bits, and nothing is
    // reallocated while they run.
    into.Nulls.assign(words, 0);
    const auto markNull = [&](const ColumnData& c, size_t r, size_t i) {
        if (BitAt(c.Nulls, static_cast<int>(r)))
            into.Nulls[i >> 6] |= uint64_t(1) << (i & 63);
    };
    const auto textStart = [](const ColumnData& c, size_t r) { return r == 0 ? 0 : c.Ends[r - 1]; };
    switch (into.Kind) {
    case TStorageKind::Integer: case TStorageKind::Boolean:
    case TStorageKind::Float: case TStorageKind::DateTime: {
        const bool ints = into.Kind == TStorageKind::Integer || into.Kind == TStorageKind::Boolean;
        // Each thread then writes its own indexes of a vector that no longer moves.
        ints ? into.Ints.resize(n) : into.Floats.resize(n);
        EnParalelo(parts, [&](int p) {
            for (auto [i, end] = range(p); i < end; ++i) {
                const ColumnData& c = from(i);
                const auto r = static_cast<size_t>(rows[i].Row);
                if (ints)
                    into.Ints[i] = c.Ints[r];
                else
                    into.Floats[i] = c.Floats[r];
                markNull(c, r, i);
            }
        });
        break;
    }
    case TStorageKind::Text: {
        // The first pass leaves the byte count of part p in start[p + 1], and the running sum
        // turns counts into offsets: 10, 4 and 7 become 0, 10, 14 and 21. Each thread then knows
        // where its texts begin, and the last entry is the size of the arena.
        std::vector<qsizetype> start(static_cast<size_t>(parts) + 1, 0);
        EnParalelo(parts, [&](int p) {
            qsizetype bytes = 0;
            for (auto [i, end] = range(p); i < end; ++i) {
                const ColumnData& c = from(i);
                const auto r = static_cast<size_t>(rows[i].Row);
                bytes += c.Ends[r] - textStart(c, r);
            }
            start[static_cast<size_t>(p) + 1] = bytes;
        });
        std::partial_sum(start.begin(), start.end(), start.begin());
        into.Arena.resize(start.back());
        into.Ends.resize(n);
        // Taken once, outside the threads, because the non-const data() of a QByteArray may detach
        // it.
        char* const arena = into.Arena.data();
        EnParalelo(parts, [&](int p) {
            qsizetype at = start[static_cast<size_t>(p)];
            for (auto [i, end] = range(p); i < end; ++i) {
                const ColumnData& c = from(i);
                const auto r = static_cast<size_t>(rows[i].Row);
                const uint32_t begin = textStart(c, r);
                std::memcpy(arena + at, c.Arena.constData() + begin, c.Ends[r] - begin);
                at += c.Ends[r] - begin;
                // Offsets count from the start of the whole arena, not of the part.
                into.Ends[i] = static_cast<uint32_t>(at);
                markNull(c, r, i);
            }
        });
        break;
    }
    }
    // The values were written without MarkNull, which otherwise keeps this count.
    into.Count = static_cast<int>(n);
}

TRecordSet TRecordSet::Gather(std::vector<TRecordSet>& sources, const std::vector<TRowOf>& rows)
{
    // Gathering reads columns_ directly, and in a merged set those hold no values.
    for (TRecordSet& source : sources)
        source.Materialize();
    std::vector<const TRecordSet*> fuentes;
    for (const TRecordSet& source : sources) fuentes.push_back(&source);
    // Each source column is freed once copied, so the values are held little more than once.
    TRecordSet rs = GatherColumns(fuentes, rows, [&](size_t col) {
        for (TRecordSet& source : sources)
            if (col < source.columns_.size()) {
                // The swap leaves an empty column in its place, so the positions of the later ones
                // hold, and the values die with `freed` at the end of the block. Clearing the
                // vectors instead would keep their capacity.
                ColumnData freed;
                freed.Info = source.columns_[col].Info;
                std::swap(source.columns_[col], freed);
            }
        DevolverMemoriaLibre();
    });
    // The sources are used up by then; the caller's vector comes back empty.
    sources.clear();
    return rs;
}

TRecordSet TRecordSet::Gather(const std::vector<const TRecordSet*>& sources,
                              const std::vector<TRowOf>& rows)
{
    // These sources are const, so they cannot be materialized, and the columns of a merged set
    // have no values to copy.
    for (const TRecordSet* source : sources)
        if (source->merged_)
            throw EDatabaseError(QStringLiteral("Cannot gather from a merged record set"));
    return GatherColumns(sources, rows, [](size_t) {});
}

TRecordSet TRecordSet::GatherColumns(const std::vector<const TRecordSet*>& sources,
                                     const std::vector<TRowOf>& rows,
                                     const std::function<void(size_t col)>& copied)
{
    TRecordSet rs;
    if (sources.empty())
        return rs;
    // The source of the first row lends its columns. With no rows the first source does, so an
    // empty result still has names and types.
    const TRecordSet& model = *sources[rows.empty() ? 0 : static_cast<size_t>(rows[0].Source)];
    for (int c = 0; c < model.ColumnCount(); ++c)
        rs.AddColumn(model.Column(c));
    for (int c = 0; c < rs.ColumnCount(); ++c) {
        const auto col = static_cast<size_t>(c);
        ColumnData& into = rs.columns_[col];
        // False, for instance, when one source had its column turned into texts while another
        // still holds integers.
        const bool sameKind = std::all_of(sources.begin(), sources.end(), [&](const TRecordSet* s) {
            return col >= s->columns_.size() || s->columns_[col].Kind == into.Kind;
        });
        if (sameKind)
            CopyColumn(into, sources, col, rows);
        else
            AppendColumn(rs, c, sources, rows);
        // Comes after the column is complete, because the callback may free the values it was
        // copied from.
        copied(col);
    }
    // Set by hand, as no row went through EndRow.
    rs.rowCount_ = static_cast<int>(rows.size());
    return rs;
}

int TRecordSet::Compare(const ColumnData& ca, int rowA, const ColumnData& cb, int rowB)
{
    // The class of a value: 0 NULL, 1 number, 2 text.
    const auto clase = [](const ColumnData& c, int row) {
        return BitAt(c.Nulls, row) ? 0 : c.Kind == TStorageKind::Text ? 2 : 1;
    };
    const int ka = clase(ca, rowA), kb = clase(cb, rowB);
    // NULL sorts before numbers and numbers before texts; two NULLs are equal.
    if (ka != kb || ka == 0)
        return ka - kb;
    const auto ra = static_cast<size_t>(rowA), rb = static_cast<size_t>(rowB);
    if (ka == 2) {
        const uint32_t ba = rowA == 0 ? 0 : ca.Ends[ra - 1], bb = rowB == 0 ? 0 : cb.Ends[rb - 1];
        const uint32_t la = ca.Ends[ra] - ba, lb = cb.Ends[rb] - bb;
        // Texts compare by their bytes, so case matters and no language rules apply. When one is
        // the start of the other, the shorter goes first: "ab" before "abc".
        const int c = std::memcmp(ca.Arena.constData() + ba, cb.Arena.constData() + bb, std::min(la, lb));
        return c != 0 ? c : (la < lb ? -1 : la > lb ? 1 : 0);
    }
    const bool enteroA = ca.Kind == TStorageKind::Integer || ca.Kind == TStorageKind::Boolean;
    const bool enteroB = cb.Kind == TStorageKind::Integer || cb.Kind == TStorageKind::Boolean;
    // Compared as integers because doubles would merge large neighbours: 9007199254740992 and
    // 9007199254740993 are the same double.
    if (enteroA && enteroB)
        return ca.Ints[ra] < cb.Ints[rb] ? -1 : ca.Ints[ra] > cb.Ints[rb] ? 1 : 0;
    const double va = enteroA ? static_cast<double>(ca.Ints[ra]) : ca.Floats[ra];
    const double vb = enteroB ? static_cast<double>(cb.Ints[rb]) : cb.Floats[rb];
    return va < vb ? -1 : va > vb ? 1 : 0;
}

int TRecordSet::CompareValues(const TRecordSet& a, int rowA, const TRecordSet& b, int rowB, int col)
{
    const TValueAt va = a.At(rowA, col), vb = b.At(rowB, col);
    return Compare(va.C, va.Row, vb.C, vb.Row);
}

int TRecordSet::CompareRows(const TRecordSet& a, int rowA, const TRecordSet& b, int rowB, int columns)
{
    // In a merged set each position has to be resolved through At, whereas two plain sets can be
    // compared straight from their columns.
    if (a.merged_ || b.merged_) {
        for (int c = 0; c < columns; ++c)
            if (const int cmp = CompareValues(a, rowA, b, rowB, c))
                return cmp;
        return 0;
    }
    if (columns > 0) {
        a.At(rowA, columns - 1);   // range checks, once
        b.At(rowB, columns - 1);
    }
    for (int c = 0; c < columns; ++c) {
        const auto col = static_cast<size_t>(c);
        if (const int cmp = Compare(a.columns_[col], rowA, b.columns_[col], rowB))
            return cmp;
    }
    return 0;
}

void TRecordSet::Reserve(int rows)
{
    Materialize();
    for (ColumnData& c : columns_) {
        const auto n = static_cast<size_t>(rows);
        c.Nulls.reserve((n + 63) / 64);
        switch (c.Kind) {
        case TStorageKind::Integer: case TStorageKind::Boolean: c.Ints.reserve(n); break;
        case TStorageKind::Float: case TStorageKind::DateTime: c.Floats.reserve(n); break;
        // Only the offsets are reserved; the length of the texts is not known from the number of
        // rows.
        case TStorageKind::Text: c.Ends.reserve(n); break;
        }
    }
}

void TRecordSet::ConvertColumn(int col, TFieldType type)
{
    Materialize();
    TColumnInfo info = Column(col);
    info.DataType = type;
    // The new column is built apart, so a value that fails leaves the old one as it was.
    TRecordSet converted;
    converted.AddColumn(info);
    converted.Reserve(rowCount_);
    try {
        for (int row = 0; row < rowCount_; ++row) {
            // AppendAsRead does not raise for a text that is no number but turns the new column
            // into texts, so the resulting type can differ from the one asked for.
            converted.AppendAsRead(0, AsVariant(row, col));
            converted.EndRow();
        }
    } catch (const EVariantError&) {
        return;  // a value the type cannot hold (a float beyond 64 bits): kept as the engine gave it
    } catch (const EConvertError&) {
        return;
    }
    columns_[static_cast<size_t>(col)] = std::move(converted.columns_.front());
}

void TRecordSet::SetValue(int row, int col, const Variant& value)
{
    if (row < 0 || row >= rowCount_)
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(row));
    Materialize();
    // The whole column is written again, since a text of another length shifts every offset after
    // it; one edit therefore costs as much as the set has rows. A value that does not fit raises
    // before columns_ is touched.
    TRecordSet rebuilt;
    rebuilt.AddColumn(Column(col));
    rebuilt.Reserve(rowCount_);
    for (int r = 0; r < rowCount_; ++r) {
        rebuilt.AppendVariant(0, r == row ? value : AsVariant(r, col));
        rebuilt.EndRow();
    }
    columns_[static_cast<size_t>(col)] = std::move(rebuilt.columns_.front());
}

void TRecordSet::Squeeze()
{
    // A merged record set's pieces were squeezed before the merge.
    for (ColumnData& c : columns_) {
        c.Ints.shrink_to_fit();
        c.Floats.shrink_to_fit();
        c.Arena.squeeze();
        c.Ends.shrink_to_fit();
        c.Nulls.shrink_to_fit();
    }
}

void TRecordSet::Clear()
{
    merged_.reset();
    // The columns go along with the rows, so they must be added again before new rows.
    columns_.clear();
    rowCount_ = 0;
}

// Gives the column that really holds the value and the row within it. Callers must index with the
// row returned, not with their own, as the two differ in a merged set.
TRecordSet::TValueAt TRecordSet::At(int row, int col) const
{
    if (col < 0 || col >= ColumnCount() || row < 0 || row >= rowCount_)
        throw ERangeError(QStringLiteral("Record set position out of range (%1, %2)")
                              .arg(row).arg(col));
    if (!merged_)
        return {columns_[static_cast<size_t>(col)], row};
    // If Rows[5] is source 1, row 2, then row 5 of this set is read from row 2 of source 1. One
    // step is enough because Merged materializes its sources first.
    const TRowOf& f = merged_->Rows[static_cast<size_t>(row)];
    return {merged_->Sources[static_cast<size_t>(f.Source)].columns_[static_cast<size_t>(col)],
            f.Row};
}

void TRecordSet::GatherInPlace()
{
    // Taken out of the member first, so a use count of 1 means no other set holds the pieces. When
    // one does, they are copied, because Gather empties the sources it is given.
    const std::shared_ptr<TMerged> merged = std::move(merged_);
    // The pieces are moved out when no copy shares them.
    std::vector<TRecordSet> sources =
        merged.use_count() == 1 ? std::move(merged->Sources) : merged->Sources;
    *this = Gather(sources, merged->Rows);
}

TRecordSet TRecordSet::Merged(std::vector<TRecordSet> sources, std::vector<TRowOf> rows)
{
    for (TRecordSet& source : sources)
        source.Materialize();
    // A merged set describes a column once for all its rows, so every source must agree with the
    // model in the number of columns and in the kind and type of each.
    const auto sameTypes = [&](const TRecordSet& model) {
        return std::all_of(sources.begin(), sources.end(), [&](const TRecordSet& s) {
            return s.columns_.size() == model.columns_.size() &&
                   std::equal(s.columns_.begin(), s.columns_.end(), model.columns_.begin(),
                              [](const ColumnData& a, const ColumnData& b) {
                                  return a.Kind == b.Kind && a.Info.DataType == b.Info.DataType;
                              });
        });
    };
    // With no rows there is no first row to take a model from, and the test of rows.empty() has to
    // come first for the index after it to be valid.
    if (rows.empty() || !sameTypes(sources[static_cast<size_t>(rows[0].Source)]))
        return Gather(sources, rows);
    TRecordSet rs;
    // These columns carry only name, type and size; the values stay in the sources. They are added
    // before rowCount_ and merged_ are set, since AddColumn refuses a set with rows.
    for (const ColumnData& c : sources[static_cast<size_t>(rows[0].Source)].columns_)
        rs.AddColumn(c.Info);
    rs.rowCount_ = static_cast<int>(rows.size());
    rs.merged_ = std::make_shared<TMerged>(TMerged{std::move(sources), std::move(rows)});
    return rs;
}

bool TRecordSet::IsNull(int row, int col) const
{
    const TValueAt v = At(row, col);
    return BitAt(v.C.Nulls, v.Row);
}

void TRecordSet::NoEsNumero(int row, int col) const
{
    // Ends in an exception on each call, which is why AsInteger and AsFloat return nothing after
    // it. The row in the message counts from 1.
    throw EConvertError(QStringLiteral("'%1' no es un número (columna %2, fila %3)")
                            .arg(AsString(row, col), Column(col).Name, QString::number(row + 1)));
}

int64_t TRecordSet::AsInteger(int row, int col) const
{
    const auto [c, r] = At(row, col);
    // A Null in such a column reads as 0, the placeholder stored for it.
    if (c.Kind == TStorageKind::Integer || c.Kind == TStorageKind::Boolean)
        return c.Ints[static_cast<size_t>(r)];
    try {
        return AsVariant(row, col).toInt64();
    } catch (const EVariantError&) {
        NoEsNumero(row, col);
    }
}

double TRecordSet::AsFloat(int row, int col) const
{
    const auto [c, r] = At(row, col);
    if (c.Kind == TStorageKind::Float || c.Kind == TStorageKind::DateTime)
        return c.Floats[static_cast<size_t>(r)];
    try {
        return AsVariant(row, col).toDouble();
    } catch (const EVariantError&) {
        // How an infinite or undefined float of the engine is written when its column turned
        // into texts: still that float.
        const QString texto = AsString(row, col);
        // A float column promoted to text writes its special values this way, and the conversion
        // of the Variant has just rejected them.
        if (texto == QLatin1String("inf")) return std::numeric_limits<double>::infinity();
        if (texto == QLatin1String("-inf")) return -std::numeric_limits<double>::infinity();
        if (texto == QLatin1String("nan")) return std::numeric_limits<double>::quiet_NaN();
        NoEsNumero(row, col);
    }
}

TDateTime TRecordSet::AsDateTime(int row, int col) const
{
    const auto [c, r] = At(row, col);
    // Dates are held as doubles, so the number in a float column is taken as a date without
    // conversion.
    if (c.Kind == TStorageKind::DateTime || c.Kind == TStorageKind::Float)
        return c.Floats[static_cast<size_t>(r)];
    if (c.Kind == TStorageKind::Text && !IsNull(row, col)) {
        TDateTime parsed = 0;
        if (WallClock::Parse(AsString(row, col), parsed))
            return parsed;
    }
    // Second try, for other kinds and for texts WallClock could not parse. Both catches are empty
    // on purpose: they fall through to the one error below, which names the column and the row.
    try {
        return AsVariant(row, col).toDateTime();
    } catch (const EVariantError&) {
    } catch (const EConvertError&) {
    }
    throw EConvertError(QStringLiteral("'%1' no es una fecha (columna %2, fila %3)")
                            .arg(AsString(row, col), Column(col).Name, QString::number(row + 1)));
}

bool TRecordSet::AsBoolean(int row, int col) const
{
    return AsVariant(row, col).toBool();
}

QString TRecordSet::AsString(int row, int col) const
{
    const auto [c, r] = At(row, col);
    // Other kinds go through AsVariant, so the declared type shapes the text, as with a currency
    // or a narrowed integer. A Null in a text column needs no test: its range is empty.
    if (c.Kind != TStorageKind::Text)
        return IsNull(row, col) ? QString() : AsVariant(row, col).toString();
    const uint32_t begin = r == 0 ? 0 : c.Ends[static_cast<size_t>(r) - 1];
    const uint32_t end = c.Ends[static_cast<size_t>(r)];
    return QString::fromUtf8(c.Arena.constData() + begin, static_cast<qsizetype>(end - begin));
}

QByteArray TRecordSet::AsBytes(int row, int col) const
{
    if (IsNull(row, col)) return {};
    QByteArrayView texto;
    // A text column gives its bytes without passing through QString, which would alter a BLOB that
    // is not valid UTF-8.
    return Utf8View(row, col, texto) ? texto.toByteArray() : AsString(row, col).toUtf8();
}

void TRecordSet::ReadString(int row, int col, QString& out) const
{
    const auto [c, at] = At(row, col);
    const auto r = static_cast<size_t>(at);
    if (c.Kind == TStorageKind::Integer) {
        // Codes are read as texts on every row: their digits go into the buffer `out` had.
        if (BitAt(c.Nulls, at)) {
            out.truncate(0);
            return;
        }
        // The longest 64-bit integer takes 20 characters with its sign, so the conversion cannot
        // run out of room and `ec` needs no check.
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits,
                                             AsTypeHolds(c.Info.DataType, c.Ints[r]));
        out = QLatin1String(digits, end - digits);   // into the buffer `out` had
        return;
    }
    if (c.Kind != TStorageKind::Text) {
        out = AsString(row, col);
        return;
    }
    const uint32_t begin = r == 0 ? 0 : c.Ends[r - 1];
    const auto length = static_cast<qsizetype>(c.Ends[r] - begin);
    const char* text = c.Arena.constData() + begin;
    // Codes and names are nearly always ASCII: widened in place, in the buffer `out` had.
    unsigned char high = 0;
    // Gathers the bits of all the bytes: any non-ASCII character in UTF-8 has bytes of 0x80 or
    // more, so one comparison after the loop decides for the whole text. Plain ASCII reads the
    // same as Latin-1.
    for (qsizetype i = 0; i < length; ++i)
        high |= static_cast<unsigned char>(text[i]);
    if (high >= 0x80)
        out = QString::fromUtf8(text, length);
    else
        out = QLatin1String(text, length);
}

// The view points into the arena of the column, so it lasts only until the set is changed or
// destroyed. A Null text returns true with an empty view, so a caller who must tell them apart
// asks IsNull first. For the other kinds `out` is left alone.
bool TRecordSet::Utf8View(int row, int col, QByteArrayView& out) const
{
    const auto [c, at] = At(row, col);
    if (c.Kind != TStorageKind::Text)
        return false;
    const auto r = static_cast<size_t>(at);
    const uint32_t begin = r == 0 ? 0 : c.Ends[r - 1];
    out = QByteArrayView(c.Arena.constData() + begin, static_cast<qsizetype>(c.Ends[r] - begin));
    return true;
}

Variant TRecordSet::AsVariant(int row, int col) const
{
    const auto [c, at] = At(row, col);
    if (BitAt(c.Nulls, at))
        return Variant::Null();
    const auto r = static_cast<size_t>(at);
    switch (c.Kind) {
    case TStorageKind::Integer: {
        // Narrowed first, then wrapped in the Variant kind of its declared type, so a reader sees
        // a smallint, an integer or a 64-bit number.
        const int64_t v = AsTypeHolds(c.Info.DataType, c.Ints[r]);
        if (c.Info.DataType == ftSmallint)
            return Variant(static_cast<int16_t>(v));
        if (c.Info.DataType == ftLargeint)
            return Variant(static_cast<long long>(v));
        return Variant(static_cast<int>(v));
    }
    case TStorageKind::Boolean: return Variant(c.Ints[r] != 0);
    case TStorageKind::Float:
        // Money is stored as a plain double; only the declared type tells that it is to be read as
        // currency.
        if (c.Info.DataType == ftCurrency)
            return Variant::fromCurrency(c.Floats[r]);
        return Variant(c.Floats[r]);
    case TStorageKind::DateTime: return Variant::fromDate(c.Floats[r]);
    case TStorageKind::Text: return Variant(AsString(row, col));
    }
    return Variant::Null();
}

// Counts capacities rather than sizes, so room reserved but not used is included. Copies that
// share the pieces of a merged set each count them in full.
size_t TRecordSet::MemoryUsage() const
{
    size_t bytes = 0;
    if (merged_) {
        for (const TRecordSet& source : merged_->Sources)
            bytes += source.MemoryUsage();
        bytes += merged_->Rows.capacity() * sizeof(TRowOf);
    }
    for (const ColumnData& c : columns_)
        bytes += c.Ints.capacity() * sizeof(int64_t) + c.Floats.capacity() * sizeof(double)
                 + static_cast<size_t>(c.Arena.capacity()) + c.Ends.capacity() * sizeof(uint32_t)
                 + c.Nulls.capacity() * sizeof(uint64_t);
    return bytes;
}

namespace {

constexpr uint32_t MarcaBloque = 0x5A52'5331;   // "ZRS1"

template <typename T>
void Poner(QByteArray& b, const T& v)
{
    // Copied as it lies in memory, in the byte order of the machine, so a block is meant for the
    // same kind of machine that wrote it.
    b.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <typename T>
void PonerVector(QByteArray& b, const std::vector<T>& v)
{
    // The count is in elements, not bytes, and TomarVector multiplies it back.
    Poner(b, uint64_t(v.size()));
    if (!v.empty()) b.append(reinterpret_cast<const char*>(v.data()), qsizetype(v.size() * sizeof(T)));
}

void PonerBytes(QByteArray& b, QByteArrayView v)
{
    Poner(b, uint64_t(v.size()));
    b.append(v);
}

// Reads what Serializar wrote, every length checked against what is left.
class TLectorBloque {
public:
    // Keeps only a view: the bytes must outlive the reader, though what it returns is copied out.
    explicit TLectorBloque(QByteArrayView b) : b_(b) {}

    template <typename T>
    T Tomar()
    {
        T v;
        // Copied rather than read through a cast pointer, since after a name of any length the
        // position may not be aligned for T.
        std::memcpy(&v, Avanzar(sizeof v), sizeof v);
        return v;
    }
    template <typename T>
    void TomarVector(std::vector<T>& v)
    {
        const uint64_t n = Tomar<uint64_t>();
        // Dividing the bytes avoids the overflow that n * sizeof(T) could suffer with a damaged
        // count, and testing before resize avoids a huge allocation.
        if (n > uint64_t(b_.size()) / sizeof(T)) Danado();
        v.resize(size_t(n));
        const char* desde = Avanzar(size_t(n) * sizeof(T));
        if (n > 0) std::memcpy(v.data(), desde, size_t(n) * sizeof(T));
    }
    QByteArray TomarBytes()
    {
        const uint64_t n = Tomar<uint64_t>();
        if (n > uint64_t(b_.size())) Danado();
        return QByteArray(Avanzar(size_t(n)), qsizetype(n));
    }
    bool Fin() const { return pos_ == size_t(b_.size()); }
    [[noreturn]] static void Danado()
    {
        throw EInOutError(QStringLiteral("Un bloque de filas guardado en el archivo temporal está "
                                         "dañado"));
    }

private:
    const char* Avanzar(size_t n)
    {
        // pos_ never passes the size, so this subtraction cannot wrap, while pos_ + n could.
        if (n > size_t(b_.size()) - pos_) Danado();
        const char* p = b_.data() + pos_;
        pos_ += n;
        return p;
    }
    QByteArrayView b_;
    size_t pos_ = 0;
};

}  // namespace

void TRecordSet::Serializar(QByteArray& bytes) const
{
    // A merged set has its values in other sets, so a copy is flattened and written; this one,
    // being const, stays merged.
    if (merged_) {
        TRecordSet plano = *this;
        plano.Materialize();
        plano.Serializar(bytes);
        return;
    }
    bytes.clear();
    Poner(bytes, MarcaBloque);
    Poner(bytes, uint32_t(columns_.size()));
    Poner(bytes, int32_t(rowCount_));
    // Deserializar reads these fields in this same order and width; a change to one needs the same
    // change in the other.
    for (const ColumnData& c : columns_) {
        PonerBytes(bytes, c.Info.Name.toUtf8());
        Poner(bytes, int32_t(c.Info.DataType));
        Poner(bytes, int32_t(c.Info.Size));
        Poner(bytes, int32_t(c.Kind));
        Poner(bytes, int32_t(c.Count));
        PonerVector(bytes, c.Ints);
        PonerVector(bytes, c.Floats);
        PonerBytes(bytes, c.Arena);
        PonerVector(bytes, c.Ends);
        PonerVector(bytes, c.Nulls);
    }
}

TRecordSet TRecordSet::Deserializar(QByteArrayView bytes)
{
    TLectorBloque l(bytes);
    if (l.Tomar<uint32_t>() != MarcaBloque) TLectorBloque::Danado();
    const uint32_t columnas = l.Tomar<uint32_t>();
    TRecordSet rs;
    rs.rowCount_ = l.Tomar<int32_t>();
    // Each column takes several bytes, so there cannot be more columns than bytes; this is tested
    // before resize allocates them.
    if (rs.rowCount_ < 0 || columnas > uint32_t(bytes.size())) TLectorBloque::Danado();
    rs.columns_.resize(columnas);
    for (ColumnData& c : rs.columns_) {
        c.Info.Name = QString::fromUtf8(l.TomarBytes());
        c.Info.DataType = static_cast<TFieldType>(l.Tomar<int32_t>());
        c.Info.Size = l.Tomar<int32_t>();
        const int32_t kind = l.Tomar<int32_t>();
        // Relies on Integer being the first kind and Boolean the last. A kind outside that range
        // would match no case in the switches that read a column.
        if (kind < int32_t(TStorageKind::Integer) || kind > int32_t(TStorageKind::Boolean))
            TLectorBloque::Danado();
        c.Kind = static_cast<TStorageKind>(kind);
        c.Count = l.Tomar<int32_t>();
        l.TomarVector(c.Ints);
        l.TomarVector(c.Floats);
        c.Arena = l.TomarBytes();
        l.TomarVector(c.Ends);
        l.TomarVector(c.Nulls);
        // Every reader indexes these by row: a block whose sizes do not agree is refused here.
        const auto filas = size_t(rs.rowCount_);
        const bool entero = c.Kind == TStorageKind::Integer || c.Kind == TStorageKind::Boolean;
        const bool flotante = c.Kind == TStorageKind::Float || c.Kind == TStorageKind::DateTime;
        const bool texto = c.Kind == TStorageKind::Text;
        // The vector that fits the kind must have one entry per row and the others none. For
        // texts, sorted ends with the last equal to the arena size keep every range inside the
        // arena. Nulls needs a bit per row: 65 rows take at least two words.
        if (size_t(c.Count) != filas || c.Nulls.size() < (filas + 63) / 64 ||
            c.Ints.size() != (entero ? filas : 0) || c.Floats.size() != (flotante ? filas : 0) ||
            c.Ends.size() != (texto ? filas : 0) ||
            (texto && filas > 0 && c.Ends.back() != uint32_t(c.Arena.size())) ||
            !std::is_sorted(c.Ends.begin(), c.Ends.end()))
            TLectorBloque::Danado();
    }
    // Bytes left over mean that the lengths read do not match what was written.
    if (!l.Fin()) TLectorBloque::Danado();
    return rs;
}
