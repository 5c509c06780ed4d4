// SPDX-License-Identifier: Apache-2.0
// Linked into every test binary: before main, the user's data folder is replaced by one in the
// build tree, so no test (nor a program a test starts, which inherits it) writes into the
// history or settings of the user who runs the suite. ctest cannot be trusted with it: a list
// of variables in a discovered test's ENVIRONMENT keeps only its first entry.
#include <QByteArray>
#include <QDir>

#include <cstdlib>

namespace {

const bool kEntornoListo = [] {
    const char* binarios = std::getenv("ZELMOR_BINARY_DIR");
    const QByteArray raiz = binarios && *binarios ? QByteArray(binarios) : QByteArray(ZELMOR_BINARY_DIR);
    const QByteArray datos = raiz + "/tests-xdg-data";
    QDir().mkpath(QString::fromLocal8Bit(datos));
    ::setenv("XDG_DATA_HOME", datos.constData(), 1);
    return true;
}();

}  // namespace
