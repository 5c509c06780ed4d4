// SPDX-License-Identifier: Apache-2.0
// The user's password for the session: the environment variable ZELMOR_PASSWORD when it is set
// (also empty), else a modal dialog whose field never shows what is typed. Nothing here prints
// or logs it. Empty optional: the user cancelled, or there is no screen to ask on.
#pragma once

#include <QString>

#include <optional>

std::optional<QString> ReadPassword(const QString& user, bool canAsk);
