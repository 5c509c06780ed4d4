// SPDX-License-Identifier: Apache-2.0
#include "HuellaGrupos.h"

#include "Sha256.h"

#include "platform/ArchivoTemporal.h"
#include "platform/Paralelo.h"
#include "suite/data/DataSet.h"
#include "suite/data/Field.h"


#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace {

constexpr int TamDigesto = 32;
constexpr int TamGrupo = TGruposCodigo::TamGrupo;   // what a record keeps of each row's digest

// The grouped query's values in its column order; FEC_PROC and VAL_TRAN are read by type.
const std::array<const char*, 14> Columnas = {"TIP_CONT", "CCO_RELA", "COD_CUEN", "SUB_CUE1",
                                              "COD_TREL", "FEC_PROC", "COD_CONC", "COD_IPRO",
                                              "OBS_ERVA", "NRO_DOCU", "COD_CCOS", "CAM_RELA",
                                              "NAT_TRAN", "VAL_TRAN"};
constexpr int ColFecha = 5;
constexpr int ColValor = 13;

// The bytes a row's digest covers, in a buffer of the thread's that keeps its room from one row
// to the next: each value is its Null flag, its length (4 bytes, high first) and its bytes.
class TBytesFila {
public:
    void Empezar() { n_ = 0; }
    void Valor(QByteArrayView valor, bool nulo)
    {
        const qsizetype largo = 5 + valor.size();
        if (n_ + largo > b_.size()) b_.resize(std::max(2 * b_.size(), n_ + largo + 256));
        char* p = b_.data() + n_;
        const quint32 n = quint32(valor.size());
        p[0] = nulo ? '\0' : '\1';
        p[1] = char(n >> 24), p[2] = char(n >> 16), p[3] = char(n >> 8), p[4] = char(n);
        if (n > 0) std::memcpy(p + 5, valor.data(), n);
        n_ += largo;
    }
    QByteArrayView Bytes() const { return {b_.constData(), n_}; }

private:
    QByteArray b_;
    qsizetype n_ = 0;
};

// A text's UTF-8 in `bytes`, which keeps its room: plain ASCII (a code's digits, a document
// code) byte for byte, anything else through Qt.
QByteArrayView Utf8(const QString& texto, QByteArray& bytes)
{
    bytes.resize(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        if (c >= 0x80) {
            bytes = texto.toUtf8();
            break;
        }
        bytes[i] = char(c);
    }
    return bytes;
}

char* Digitos(char* p, int valor, int cifras)
{
    for (int i = cifras - 1; i >= 0; --i, valor /= 10) p[i] = char('0' + valor % 10);
    return p + cifras;
}

// "yyyy-MM-dd hh:mm:ss.zzz", digit by digit: the platform's date-time classes take a
// process-wide lock per value, and printf costs more than the rest of the row.
QByteArrayView Fecha(TDateTime t, char (&texto)[32])
{
    int a = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDateTime(t, a, m, d, h, n, s, ms);
    if (a < 0 || a > 9999)
        return {texto, std::snprintf(texto, sizeof texto, "%04d-%02d-%02d %02d:%02d:%02d.%03d",
                                     a, m, d, h, n, s, ms)};
    char* p = Digitos(texto, a, 4);
    *p++ = '-', p = Digitos(p, m, 2), *p++ = '-', p = Digitos(p, d, 2), *p++ = ' ';
    p = Digitos(p, h, 2), *p++ = ':', p = Digitos(p, n, 2), *p++ = ':', p = Digitos(p, s, 2);
    *p++ = '.', p = Digitos(p, ms, 3);
    return {texto, p - texto};
}

// The amount as QByteArray::number(v, 'g', 15) writes it. The double nearest a whole number of
// cents below 10^13 (every payroll amount) gives back that decimal with 15 significant digits,
// so it is written from its digits, without trailing zeros; any other value goes to Qt.
QByteArrayView Importe(double v, char (&texto)[32], QByteArray& otro)
{
    v += 0.0;   // no "-0"
    if (std::fabs(v) < 1e13) {
        const long long centavos = std::llround(v * 100.0);
        if (double(centavos) / 100.0 == v) {
            char* p = texto;
            if (centavos < 0) *p++ = '-';
            const unsigned long long c = centavos < 0 ? 0ULL - (unsigned long long)centavos
                                                      : (unsigned long long)centavos;
            p = std::to_chars(p, texto + sizeof texto, c / 100).ptr;
            if (const int resto = int(c % 100); resto != 0) {
                *p++ = '.';
                *p++ = char('0' + resto / 10);
                if (resto % 10 != 0) *p++ = char('0' + resto % 10);
            }
            return {texto, p - texto};
        }
    }
    otro = QByteArray::number(v, 'g', 15);
    return otro;
}

}  // namespace

TLectorGrupos::TLectorGrupos(TDataSet& q)
{
    for (size_t i = 0; i < Columnas.size(); ++i)
        campos_[i] = q.FieldByName(QLatin1String(Columnas[i]));
}

QByteArray TLectorGrupos::Digesto(int fila, const QString& codigo) const
{
    TDigestoFila d;
    Digesto(fila, codigo, d);
    return QByteArray(d.data(), qsizetype(d.size()));
}

void TLectorGrupos::Digesto(int fila, const QString& codigo, TDigestoFila& digesto) const
{
    thread_local TBytesFila b;
    thread_local QString textoOtro;
    thread_local QByteArray bytesOtro;
    b.Empezar();
    char numero[32];
    b.Valor(Utf8(codigo, bytesOtro), false);
    for (size_t i = 0; i < campos_.size(); ++i) {
        const TField* f = campos_[i];
        if (f->IsNullAt(fila)) {
            b.Valor({}, true);
            continue;
        }
        QByteArrayView texto;
        if (i == ColFecha) {
            b.Valor(Fecha(f->AsDateTimeAt(fila), numero), false);
        } else if (i == ColValor) {
            b.Valor(Importe(f->AsFloatAt(fila), numero, bytesOtro), false);
        } else if (f->Utf8At(fila, texto)) {   // a text held as text: its bytes, read in place
            b.Valor(texto, false);
        } else {   // a code held as a number: its text, as AsStringAt gives it
            f->ReadStringAt(fila, textoOtro);
            b.Valor(Utf8(textoOtro, bytesOtro), false);
        }
    }
    TSha256::De(b.Bytes(), digesto.data());
}

QByteArray DigestoGrupo(TDataSet& agrupado, int registro, const QString& codigo)
{
    return TLectorGrupos(agrupado).Digesto(registro, codigo);
}

struct THuellaGrupos::TCodigo {
    TSha256 Huella;
    TGruposCodigo Grupos;
};

namespace {

constexpr int LineasPorTanda = 65536;
// Groups held in memory before they all go to the temporary file: a year's run has tens of
// megabytes of them, a month's stay here.
constexpr qsizetype GruposEnMemoria = 1 << 20;

}  // namespace

THuellaGrupos::THuellaGrupos()
    : total_(std::make_unique<TCodigo>()),
      archivo_(std::make_shared<TArchivoTemporal>(QStringLiteral("grupos")))
{
}

THuellaGrupos::~THuellaGrupos()
{
    if (plegando_.valid()) plegando_.wait();
}

void THuellaGrupos::Linea(const QString& codigo, QByteArrayView digesto)
{
    // Lines of one code come in runs: the code before is nearly always the one.
    if (ultimo_ < 0 || codigos_[ultimo_] != codigo) {
        ultimo_ = int(codigos_.indexOf(codigo));
        if (ultimo_ < 0) {
            codigos_ << codigo;
            porCodigo_.push_back(std::make_unique<TCodigo>());
            ultimo_ = int(codigos_.size() - 1);
        }
    }
    Q_ASSERT(digesto.size() == TamDigesto);
    if (tanda_.Codigos.empty()) {
        tanda_.Digestos.reserve(qsizetype(LineasPorTanda) * TamDigesto);
        tanda_.Codigos.reserve(LineasPorTanda);
    }
    tanda_.Digestos.append(digesto);
    tanda_.Codigos.push_back(ultimo_);
    if (++lineas_ % LineasPorTanda == 0) Plegar();
}

// The tanda goes to be folded after the one before it, on another thread: the fingerprints
// are a chain, but not the lines' business.
void THuellaGrupos::Plegar()
{
    if (plegando_.valid()) plegando_.get();   // and its tanda is freed
    auto tanda = std::make_shared<const TTanda>(std::exchange(tanda_, {}));
    std::vector<TCodigo*> codigos;
    for (const auto& c : porCodigo_) codigos.push_back(c.get());
    const auto plegar = [tanda, codigos = std::move(codigos), total = total_.get(),
                         archivo = archivo_] {
        for (size_t i = 0; i < tanda->Codigos.size(); ++i) {
            const QByteArrayView d(tanda->Digestos.constData() + qsizetype(i) * TamDigesto,
                                   TamDigesto);
            TCodigo& c = *codigos[size_t(tanda->Codigos[i])];
            total->Huella.Agregar(d);
            c.Huella.Agregar(d);
            c.Grupos.Agregar(d.first(TamGrupo));
        }
        qsizetype enMemoria = 0;
        for (const TCodigo* c : codigos) enMemoria += c->Grupos.EnMemoria();
        if (enMemoria > GruposEnMemoria)
            for (TCodigo* c : codigos) c->Grupos.Apartar(archivo);
    };
    try {
        plegando_ = std::async(std::launch::async, plegar);
    } catch (const std::system_error&) {
        plegar();   // no thread to be had: here
    }
}

void THuellaGrupos::Calcular(TRegistroCorrida& r)
{
    Plegar();
    if (plegando_.valid()) plegando_.get();
    for (int i = 0; i < codigos_.size(); ++i) {
        const QString& codigo = codigos_[i];
        // Codes the record lacks are added.
        auto it = std::find_if(r.Codigos.begin(), r.Codigos.end(),
                               [&](const TCodigoCorrida& c) { return c.Codigo == codigo; });
        if (it == r.Codigos.end()) {
            r.Codigos.push_back(TCodigoCorrida{codigo, 0, 0, 0, {}, {}});
            it = r.Codigos.end() - 1;
        }
        TCodigo& c = *porCodigo_[size_t(i)];
        it->Grupos = std::move(c.Grupos);
        it->Huella = c.Huella.Resultado().toHex();
        it->Lineas = int(it->Grupos.size() / TamGrupo);
    }
    r.Huella = total_->Huella.Resultado().toHex();
}

namespace {

std::vector<QByteArray> Ordenados(const TCodigoCorrida* c)
{
    std::vector<QByteArray> v;
    if (!c) return v;
    const QByteArray grupos = c->Grupos.Bytes();
    for (qsizetype i = 0; i + TamGrupo <= grupos.size(); i += TamGrupo)
        v.push_back(grupos.mid(i, TamGrupo));
    std::sort(v.begin(), v.end());
    return v;
}

// Groups in one list and not in the other, counted as many times as they are missing; a
// changed group is one gone and one new, so it counts once.
int GruposDistintos(const TCodigoCorrida* antes, const TCodigoCorrida* ahora)
{
    const std::vector<QByteArray> a = Ordenados(antes), b = Ordenados(ahora);
    std::vector<QByteArray> soloA, soloB;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(soloA));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(soloB));
    return int(std::max(soloA.size(), soloB.size()));
}

}  // namespace

std::vector<TDiferenciaCodigo> Diferencias(const TRegistroCorrida& antes,
                                           const TRegistroCorrida& ahora)
{
    std::vector<TDiferenciaCodigo> d;
    const auto comparar = [&](const QString& codigo) {
        const TCodigoCorrida* a = antes.Codigo(codigo);
        const TCodigoCorrida* b = ahora.Codigo(codigo);
        if (a && b && a->Huella == b->Huella)
            return;
        d.push_back({codigo, GruposDistintos(a, b), a ? a->Lineas : 0, b ? b->Lineas : 0});
    };
    for (const TCodigoCorrida& c : antes.Codigos)
        comparar(c.Codigo);
    for (const TCodigoCorrida& c : ahora.Codigos)
        if (!antes.Codigo(c.Codigo))
            comparar(c.Codigo);
    return d;
}
