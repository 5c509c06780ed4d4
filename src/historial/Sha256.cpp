#include "Sha256.h"

#include <openssl/evp.h>

#include <new>

TSha256::TSha256() : ctx_(EVP_MD_CTX_new())
{
    if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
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
    QByteArray r(32, Qt::Uninitialized);
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx_, reinterpret_cast<unsigned char*>(r.data()), &n);
    return r;
}

QByteArray TSha256::De(QByteArrayView datos)
{
    QByteArray r(32, Qt::Uninitialized);
    unsigned int n = 0;
    EVP_Digest(datos.data(), size_t(datos.size()), reinterpret_cast<unsigned char*>(r.data()), &n,
               EVP_sha256(), nullptr);
    return r;
}
