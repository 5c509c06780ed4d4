// SPDX-License-Identifier: Apache-2.0
#include "Sha256.h"

#include <openssl/evp.h>

#include <memory>
#include <new>

namespace {

// Fetched once: OpenSSL 3 looks an implicit algorithm up under a lock on every use, which
// serialised the threads that digest rows.
const EVP_MD* Sha256()
{
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (!md) throw std::bad_alloc();
    return md;
}

void Iniciar(EVP_MD_CTX* ctx)
{
    if (!ctx || EVP_DigestInit_ex(ctx, Sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

void Terminar(EVP_MD_CTX* ctx, char* resultado)
{
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, reinterpret_cast<unsigned char*>(resultado), &n);
}

QByteArray Terminar(EVP_MD_CTX* ctx)
{
    QByteArray r(32, Qt::Uninitialized);
    Terminar(ctx, r.data());
    return r;
}

}  // namespace

TSha256::TSha256() : ctx_(EVP_MD_CTX_new())
{
    Iniciar(ctx_);
}

TSha256::~TSha256()
{
    EVP_MD_CTX_free(ctx_);
}

void TSha256::Agregar(QByteArrayView datos)
{
    EVP_DigestUpdate(ctx_, datos.data(), size_t(datos.size()));
}

QByteArray TSha256::Resultado()
{
    return Terminar(ctx_);
}

QByteArray TSha256::De(QByteArrayView datos)
{
    QByteArray r(32, Qt::Uninitialized);
    De(datos, r.data());
    return r;
}

void TSha256::De(QByteArrayView datos, char* resultado)
{
    // One context per thread, reused: a new one per row costs more than the digest.
    struct TLiberar {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
    thread_local const std::unique_ptr<EVP_MD_CTX, TLiberar> ctx(EVP_MD_CTX_new());
    Iniciar(ctx.get());
    EVP_DigestUpdate(ctx.get(), datos.data(), size_t(datos.size()));
    Terminar(ctx.get(), resultado);
}
