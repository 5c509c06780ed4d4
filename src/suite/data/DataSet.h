// SPDX-License-Identifier: Apache-2.0
// TDataSet: the base of every dataset of the suite (remote datasets, direct queries, in-memory
// client datasets). Opening fetches ALL rows at once into a compact TRecordSet (the derived class
// says how, in FetchRecords), or, opened in blocks, a block at a time (FetchCursor); the dataset
// then navigates them, applies its client-side filter and
// binds its fields. Persistent fields (AddField before opening) keep their types and names; without
// them the fields come from the result's columns. Errors are EDatabaseError with the component name
// in front ("QryX: Field 'Y' not found"); a failed open leaves the dataset closed. Owned through
// QObject parenting; used from one thread.
#pragma once

#include "suite/session/Export.h"

#include "CursorFilas.h"
#include "Field.h"
#include "Params.h"
#include "RecordSet.h"
#include "platform/Variant.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ZSUITE_EXPORT TDataSet : public QObject {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TDataSet*)>;

    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& name);

    // State and navigation.
    void Open();
    void Close();
    bool Active() const { return active_; }
    void SetActive(bool active) { active ? Open() : Close(); }
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    int RecNo() const { return active_ && !IsEmpty() ? current_ + 1 : 0; }  // 1-based
    void SetRecNo(int recNo);

    // Block mode, for a result too large to hold that is read in order (the interface's grouped
    // rows): OpenInBlocks opens on the result's first block, and the dataset then shows one
    // block at a time (RecordCount, navigation and fields are the block's). NextBlock puts the
    // next in its place, or returns false and keeps the last; RewindBlocks goes back to the
    // first. TotalRecordCount is the whole result's rows, BlockStart the first row's number in
    // it. A road that cannot hand blocks gives one block of all the rows.
    void OpenInBlocks();
    bool NextBlock();
    void RewindBlocks();
    int TotalRecordCount() const { return cursor_ ? cursor_->Filas() : RecordCount(); }
    int BlockStart() const { return blockStart_; }

    // Exact match on the ";"-separated fields; several fields take a Variant array of values.
    // Makes the found row current; false (and no move) when nothing matches.
    bool Locate(const QString& keyFields, const Variant& keyValues);

    // Fields.
    TField* AddField(const TFieldDef& def);     // persistent; only while closed
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const;
    TField* FieldByName(const QString& name) const;  // raises when absent
    TField* FindField(const QString& name) const;

    // Client-side filter: "FIELD op literal" conditions joined by AND; op one of = <> < <= > >=;
    // literals are numbers or '...' texts. Applied on open and when the flag or text changes.
    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool filtered);

    TParams& Params() { return params_; }
    const TParams& Params() const { return params_; }
    TParam& ParamByName(const QString& name) { return params_.ParamByName(name); }

    // Form-description settings that the suite's components carry (no behaviour here).
    int Company = 0;

    TNotifyEvent AfterOpen;
    TNotifyEvent AfterClose;

    // The rows behind the fields, for bulk readers; index with RecordIndexOf(row).
    const TRecordSet& Records() const { return records_; }
    int RecordIndexOf(int row) const;    // row: 0-based among the visible rows

signals:
    void Opened();
    void Closed();
    void RowChanged();

protected:
    // Runs the command and returns all its rows. Raise EDatabaseError on failure.
    virtual TRecordSet FetchRecords() = 0;
    // The rows as a cursor for OpenInBlocks; by default FetchRecords' as one block.
    virtual std::unique_ptr<ICursorFilas> FetchCursor();
    // Raises EDatabaseError with the component name in front.
    [[noreturn]] void DatabaseError(const QString& message) const;
    void CheckInactive(const QString& what) const;
    // For in-memory datasets that add rows while open: the rows appended to the record set
    // become visible (the filter applied again) and the last row is made current.
    TRecordSet& AppendableRecords() { return records_; }
    void RecordsAppended();

private:
    void Activate(TRecordSet records);
    TRecordSet FirstBlock(ICursorFilas& cursor) const;   // raises when the cursor gives none
    void ShowBlock(TRecordSet block);
    void BindFields();
    void ApplyFilter();
    void MoveTo(int row);
    int CurrentRecord() const { return active_ && !IsEmpty() ? RecordIndexOf(current_) : -1; }
    friend class TField;

    std::vector<std::unique_ptr<TField>> fields_;
    TParams params_;
    TRecordSet records_;
    std::unique_ptr<ICursorFilas> cursor_;   // open in blocks
    int blockStart_ = 0;
    std::vector<int> visible_;          // record indices passing the filter
    bool useVisible_ = false;           // false: every record is visible
    QString filter_;
    bool filtered_ = false;
    bool active_ = false;
    bool eof_ = true;
    bool bof_ = true;
    int current_ = 0;
};

// An in-memory dataset: its rows are the record set given to it (client datasets, tests).
class ZSUITE_EXPORT TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject* owner = nullptr) : TDataSet(owner) {}
    void SetRecords(TRecordSet records) { data_ = std::move(records); }

protected:
    TRecordSet FetchRecords() override { return data_; }

private:
    TRecordSet data_;
};
