// SPDX-License-Identifier: Apache-2.0
#include "host/PasswordPrompt.h"

#include <QInputDialog>
#include <QLineEdit>

// The ok flag, not the text, tells a cancelled dialog from an accepted empty password. Testing the
// variable for presence first means that an empty one still prevents the dialog.
std::optional<QString> ReadPassword(const QString& user, bool canAsk)
{
    if (qEnvironmentVariableIsSet("ZELMOR_PASSWORD"))
        return qEnvironmentVariable("ZELMOR_PASSWORD");
    if (!canAsk)
        return std::nullopt;
    bool ok = false;
    const QString password = QInputDialog::getText(
        nullptr, QStringLiteral("Zelmor"), QStringLiteral("Contraseña de %1:").arg(user),
        QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return password;
}
