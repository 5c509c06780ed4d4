// SPDX-License-Identifier: Apache-2.0
// TFilterExpression: the client-side filter of a dataset: "FIELD op literal" conditions joined
// by AND (op: = <> < <= > >=; literal: a number, a '...' text with '' for a quote, or NULL with
// = and <>). A row with a Null value fails every comparison but "= NULL". Parsing errors raise
// EDatabaseError quoting the filter. Immutable once parsed.
#pragma once

#include "platform/Variant.h"

#include <QString>

#include <functional>
#include <vector>

class TFilterExpression {
public:
    explicit TFilterExpression(const QString& text);

    struct Condition {
        QString FieldName;
        QString Op;
        Variant Literal;
    };
    const std::vector<Condition>& Conditions() const { return conditions_; }

    // valueOf(i) gives the value of condition i's field in the row being tested.
    bool Matches(const std::function<Variant(size_t)>& valueOf) const;

private:
    std::vector<Condition> conditions_;
};
