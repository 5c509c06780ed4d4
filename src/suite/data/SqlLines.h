// SPDX-License-Identifier: Apache-2.0
// TSqlLines: the SQL line list of a query (Clear, Add, Strings, Text with a line break after
// each line, SetText). Every change calls the owner's change handler, so that the query can
// parse its parameters again. Index errors raise EStringListError. Not thread-safe.
#pragma once

#include "suite/session/Export.h"

#include <QString>
#include <QStringList>

#include <functional>

class ZSUITE_EXPORT TSqlLines {
public:
    explicit TSqlLines(std::function<void()> onChange = {}) : onChange_(std::move(onChange)) {}

    void Clear();
    void Add(const QString& line);
    int Count() const { return static_cast<int>(lines_.size()); }
    const QString& Strings(int index) const;
    const QString& operator[](int index) const { return Strings(index); }
    QString Text() const;                 // each line followed by "\r\n"
    void SetText(const QString& text);    // split at CR LF, LF or CR
    void Assign(const QStringList& lines);
    const QStringList& Lines() const { return lines_; }

private:
    void Changed() const;
    QStringList lines_;
    std::function<void()> onChange_;
};
