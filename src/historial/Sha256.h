// SPDX-License-Identifier: Apache-2.0
// TSha256: SHA-256 through the system's crypto library, which uses the processor's SHA
// instructions where there are some (about ten times Qt's own digest, which a year's file
// would wait a second for). Not copyable; one thread per object.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct evp_md_ctx_st;

class TSha256 {
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;

    void Agregar(QByteArrayView datos);
    QByteArray Resultado();   // 32 bytes; the object is then spent

    static QByteArray De(QByteArrayView datos);
    static void De(QByteArrayView datos, char* resultado);   // its 32 bytes into `resultado`

private:
    evp_md_ctx_st* ctx_;
};
