// SPDX-License-Identifier: Apache-2.0
// TRecordSet: the rows of one query result, held column-wise and compactly: integers and
// floating-point values (date-times too, as TDateTime) in plain typed vectors, texts as UTF-8 in
// one arena per column with offsets, one null bit per value. It is what the application server
// returns and what every dataset reads its fields from. A value type (copy or move it freely);
// not thread-safe for concurrent writing. Reading a value of the wrong column kind converts it; a
// text that is no number read as one raises EConvertError naming its column and row. As SQLite
// types values and not columns, a text that is no number appended to a numeric column turns
// that column into texts rather than fail the whole result.
// A merged record set (Merged) reads its rows in place from the pieces it was made of, shared
// by its copies; the first change to it copies the values into a plain one.
#pragma once

#include "suite/session/Export.h"

#include "FieldType.h"
#include "platform/DateTime.h"
#include "platform/Variant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct TColumnInfo {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
};

class ZSUITE_EXPORT TRecordSet {
public:
    TRecordSet() = default;

    int AddColumn(const TColumnInfo& info);   // returns the new column's index
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const TColumnInfo& Column(int col) const;
    int ColumnIndex(const QString& name) const;  // case-insensitive; -1 when absent
    int RowCount() const { return rowCount_; }

    // Appending: one value per column, in column order, then EndRow(). A value given in another
    // kind than the column's is converted (a text into a date-time column is parsed as
    // "YYYY-MM-DD HH:MM:SS").
    void AppendNull(int col);
    void AppendInteger(int col, int64_t value);
    void AppendFloat(int col, double value);
    void AppendText(int col, QStringView value);
    void AppendUtf8(int col, const char* data, int length);
    // A text as an engine that types values stored it (SQLite): in a numeric column the engine
    // found it no number, so the column turns into texts and the value is kept as it is.
    void AppendStoredText(int col, const char* data, int length);
    void AppendVariant(int col, const Variant& value);
    void EndRow();
    void Reserve(int rows);
    // Appends row `row` of `other`, which has the same columns, value by value as the Append
    // functions would take them (an integer into a float column widens it as ever).
    void AppendRow(const TRecordSet& other, int row);
    void Clear();
    // Gives back the room that appending kept for further rows.
    void Squeeze();
    // Converts the values of one column to another type (a persistent field's), in place. A
    // text that is no number keeps the column as texts; a value the type cannot hold at all
    // keeps it as it was: reading that value as the type then raises, naming row and column.
    void ConvertColumn(int col, TFieldType type);
    // Replaces one value, converted to the column's kind as appending would (Null and Empty give
    // Null); the column is rebuilt, so this is for the rare edit, not for bulk writing.
    void SetValue(int row, int col, const Variant& value);

    bool IsNull(int row, int col) const;
    int64_t AsInteger(int row, int col) const;
    double AsFloat(int row, int col) const;
    TDateTime AsDateTime(int row, int col) const;
    bool AsBoolean(int row, int col) const;
    QString AsString(int row, int col) const;
    // AsString into `out`, reusing its buffer: for readers that walk many rows.
    void ReadString(int row, int col, QString& out) const;
    // The stored UTF-8 bytes of a text-kind value, valid while the record set is not changed
    // (empty for Null); false, and `out` untouched, for a column of another kind.
    bool Utf8View(int row, int col, QByteArrayView& out) const;
    Variant AsVariant(int row, int col) const;
    // The stored bytes of a text-kind value as they came (BLOB columns: pictures), empty when
    // Null; other kinds give their text in UTF-8.
    QByteArray AsBytes(int row, int col) const;

    // Orders two values of column `col` as SQLite's BINARY collation does: NULL first, then
    // numbers by value, then texts by their UTF-8 bytes. Negative, zero or positive.
    static int CompareValues(const TRecordSet& a, int rowA, const TRecordSet& b, int rowB, int col);
    // CompareValues over the columns before `columns`: the first that differs decides.
    static int CompareRows(const TRecordSet& a, int rowA, const TRecordSet& b, int rowB, int columns);

    // The rows `rows` (source and row) of `sources`, which have the same columns, in that order,
    // as AppendRow would take them; built column by column, each source column freed once it is
    // copied, so the values are held little more than once. Empties `sources`.
    struct TRowOf {
        int Source;
        int Row;
    };
    static TRecordSet Gather(std::vector<TRecordSet>& sources, const std::vector<TRowOf>& rows);
    // The same from plain record sets that stay as they are.
    static TRecordSet Gather(const std::vector<const TRecordSet*>& sources,
                             const std::vector<TRowOf>& rows);
    // The same rows read where they are, without copying a value, when every source holds each
    // column in the same type; otherwise Gather's copy. The merge of a split query reads its
    // pieces this way, so its rows are not copied once more before the lines read them.
    static TRecordSet Merged(std::vector<TRecordSet> sources, std::vector<TRowOf> rows);

    // The record set as bytes and back, for a block kept outside memory by this process
    // (TDepositoBloques): the columns as held, so reading it back costs no conversion. Bytes
    // that are no such record set raise EInOutError.
    void Serializar(QByteArray& bytes) const;
    static TRecordSet Deserializar(QByteArrayView bytes);

    // Bytes held by the values (without the column descriptions), for measurements.
    size_t MemoryUsage() const;

private:
    struct ColumnData {
        TColumnInfo Info;
        TStorageKind Kind = TStorageKind::Text;
        std::vector<int64_t> Ints;      // Integer, Boolean
        std::vector<double> Floats;     // Float, DateTime
        QByteArray Arena;               // Text: UTF-8 bytes of all values
        std::vector<uint32_t> Ends;     // Text: end offset of each value in Arena
        std::vector<uint64_t> Nulls;    // one bit per row
        int Count = 0;
    };
    struct TMerged {
        std::vector<TRecordSet> Sources;   // plain record sets, never merged ones
        std::vector<TRowOf> Rows;
    };
    // Where one value is held: the column's data and the row in it.
    struct TValueAt {
        const ColumnData& C;
        int Row;
    };
    TValueAt At(int row, int col) const;   // range-checked
    // A column to change: a merged record set becomes a plain one first.
    ColumnData& Writable(int col)
    {
        Materialize();
        return columns_[static_cast<size_t>(col)];
    }
    void Materialize()
    {
        if (merged_)
            GatherInPlace();
    }
    void GatherInPlace();
    void MarkNull(ColumnData& c, bool isNull);
    void AppendTextUtf8(ColumnData& c, const QByteArray& utf8);
    static void PromoteToFloat(ColumnData& c);
    static void PromoteToText(ColumnData& c);
    void AppendAsRead(int col, const Variant& value);
    // A text read as a number that is none: EConvertError naming the value, column and row.
    [[noreturn]] void NoEsNumero(int row, int col) const;
    void AppendFrom(int col, const ColumnData& from, int row);
    static int Compare(const ColumnData& a, int rowA, const ColumnData& b, int rowB);
    // Gather's two ways of filling one column: value by value as appending takes them (sources
    // of mixed kinds), or copied as stored, on several threads.
    static TRecordSet GatherColumns(const std::vector<const TRecordSet*>& sources,
                                    const std::vector<TRowOf>& rows,
                                    const std::function<void(size_t col)>& copied);
    static void AppendColumn(TRecordSet& rs, int col, const std::vector<const TRecordSet*>& sources,
                             const std::vector<TRowOf>& rows);
    static void CopyColumn(ColumnData& into, const std::vector<const TRecordSet*>& sources, size_t col,
                           const std::vector<TRowOf>& rows);

    std::vector<ColumnData> columns_;   // a merged record set: the descriptions only
    int rowCount_ = 0;
    std::shared_ptr<TMerged> merged_;
};
