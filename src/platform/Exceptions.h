// SPDX-License-Identifier: Apache-2.0
// The platform's exception hierarchy. Every error the system raises is one of these, carrying a
// QString message shown to the user as it stands. Exceptions are values: copy them freely; they
// never cross Qt's event loop (the suite's event guard catches them).
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

#define ZELMOR_DECLARE_EXCEPTION(Name, Base)        \
    class Name : public Base {                      \
    public:                                         \
        using Base::Base;                           \
    };

ZELMOR_DECLARE_EXCEPTION(EConvertError, Exception)    // text or value that does not convert
ZELMOR_DECLARE_EXCEPTION(EDatabaseError, Exception)   // data access and server failures
ZELMOR_DECLARE_EXCEPTION(EInOutError, Exception)      // file input and output
ZELMOR_DECLARE_EXCEPTION(ERangeError, Exception)      // index or value out of its range
ZELMOR_DECLARE_EXCEPTION(EVariantError, Exception)    // variant operations
ZELMOR_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)  // variant of the wrong kind
ZELMOR_DECLARE_EXCEPTION(EStringListError, Exception) // TStringList index errors
ZELMOR_DECLARE_EXCEPTION(EAbort, Exception)           // silent abort of an operation
ZELMOR_DECLARE_EXCEPTION(EZeroDivide, Exception)      // floating-point division by zero
ZELMOR_DECLARE_EXCEPTION(EInvalidCast, Exception)     // an object taken as a class it is not

#undef ZELMOR_DECLARE_EXCEPTION
