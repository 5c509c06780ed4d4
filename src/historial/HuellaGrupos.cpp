// SPDX-License-Identifier: Apache-2.0
#include "HuellaGrupos.h"

#include "Sha256.h"

#include "platform/Paralelo.h"
#include "suite/data/DataSet.h"
#include "suite/data/Field.h"


#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int TamDigesto = 32;
constexpr int TamGrupo = 8;   // what a record keeps of each row's digest

// The grouped query's values in its column order; FEC_PROC and VAL_TRAN are read by type.
const std::array<const char*, 14> Columnas = {"TIP_CONT", "CCO_RELA", "COD_CUEN", "SUB_CUE1",
                                              "COD_TREL", "FEC_PROC", "COD_CONC", "COD_IPRO",
                                              "OBS_ERVA", "NRO_DOCU", "COD_CCOS", "CAM_RELA",
                                              "NAT_TRAN", "VAL_TRAN"};
constexpr int ColFecha = 5;
constexpr int ColValor = 13;

// Digit by digit: the platform's date-time classes take a process-wide lock per value.
QByteArray Fecha(TDateTime t)
{
    int a = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDateTime(t, a, m, d, h, n, s, ms);
    char texto[32];
    const int largo = std::snprintf(texto, sizeof texto, "%04d-%02d-%02d %02d:%02d:%02d.%03d", a,
                                    m, d, h, n, s, ms);
    return QByteArray(texto, largo);
}

void Agregar(QByteArray& b, QByteArrayView valor, bool nulo)
{
    b.append(nulo ? '\0' : '\1');
    const quint32 n = quint32(valor.size());
    const char largo[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    b.append(largo, 4);
    b.append(valor);
}

class TLector {
public:
    explicit TLector(TDataSet& q)
    {
        for (size_t i = 0; i < Columnas.size(); ++i)
            campos_[i] = q.FieldByName(QLatin1String(Columnas[i]));
    }

    QByteArray Digesto(int fila, const QString& codigo) const
    {
        QByteArray b;
        b.reserve(256);
        Agregar(b, codigo.toUtf8(), false);
        for (size_t i = 0; i < campos_.size(); ++i) {
            const TField* f = campos_[i];
            if (f->IsNullAt(fila)) {
                Agregar(b, {}, true);
                continue;
            }
            QByteArrayView texto;
            if (i == ColFecha)
                Agregar(b, Fecha(f->AsDateTimeAt(fila)), false);
            else if (i == ColValor)
                Agregar(b, QByteArray::number(f->AsFloatAt(fila) + 0.0, 'g', 15), false);
            else if (f->Utf8At(fila, texto))   // a text held as text: its bytes, read in place
                Agregar(b, texto, false);
            else
                Agregar(b, f->AsStringAt(fila).toUtf8(), false);
        }
        return TSha256::De(b);
    }

private:
    std::array<TField*, Columnas.size()> campos_{};
};

}  // namespace

void THuellaGrupos::Linea(int registro, const QString& codigo)
{
    // Lines of one code come in runs: the code before is nearly always the one.
    if (ultimo_ < 0 || codigos_[ultimo_] != codigo) {
        ultimo_ = int(codigos_.indexOf(codigo));
        if (ultimo_ < 0) {
            codigos_ << codigo;
            ultimo_ = int(codigos_.size() - 1);
        }
    }
    filas_.emplace_back(registro, ultimo_);
}

void THuellaGrupos::Limpiar()
{
    filas_.clear();
    codigos_.clear();
    ultimo_ = -1;
}

QByteArray DigestoGrupo(TDataSet& agrupado, int registro, const QString& codigo)
{
    return TLector(agrupado).Digesto(registro, codigo);
}

void THuellaGrupos::Calcular(TDataSet& agrupado, TRegistroCorrida& r) const
{
    const TLector lector(agrupado);
    const int n = int(filas_.size());
    QByteArray digestos(qsizetype(n) * TamDigesto, Qt::Uninitialized);
    const int partes = std::max(1, std::min(HilosDisponibles(16), n / 2048));
    EnParalelo(partes, [&](int parte) {
        const int desde = int(qint64(n) * parte / partes);
        const int hasta = int(qint64(n) * (parte + 1) / partes);
        for (int i = desde; i < hasta; ++i) {
            const auto& [fila, codigo] = filas_[size_t(i)];
            const QByteArray d = lector.Digesto(fila, codigos_[codigo]);
            std::memcpy(digestos.data() + qsizetype(i) * TamDigesto, d.constData(), TamDigesto);
        }
    });

    // codigos_[i] is r.Codigos[indice[i]]; codes the record lacks are added.
    std::vector<size_t> indice;
    for (const QString& codigo : codigos_) {
        auto it = std::find_if(r.Codigos.begin(), r.Codigos.end(),
                               [&](const TCodigoCorrida& c) { return c.Codigo == codigo; });
        if (it == r.Codigos.end()) {
            r.Codigos.push_back(TCodigoCorrida{codigo, 0, 0, 0, {}, {}});
            it = r.Codigos.end() - 1;
        }
        it->Grupos.clear();
        it->Grupos.reserve(qsizetype(n) * TamGrupo / qsizetype(codigos_.size()));
        indice.push_back(size_t(it - r.Codigos.begin()));
    }

    TSha256 total;
    std::vector<std::unique_ptr<TSha256>> porCodigo;
    for (int i = 0; i < codigos_.size(); ++i)
        porCodigo.push_back(std::make_unique<TSha256>());
    for (int i = 0; i < n; ++i) {
        const QByteArrayView d(digestos.constData() + qsizetype(i) * TamDigesto, TamDigesto);
        const int codigo = filas_[size_t(i)].second;
        total.Agregar(d);
        porCodigo[size_t(codigo)]->Agregar(d);
        r.Codigos[indice[size_t(codigo)]].Grupos.append(d.first(TamGrupo));
    }
    r.Huella = total.Resultado().toHex();
    for (size_t i = 0; i < indice.size(); ++i) {
        TCodigoCorrida& c = r.Codigos[indice[i]];
        c.Huella = porCodigo[i]->Resultado().toHex();
        c.Lineas = int(c.Grupos.size() / TamGrupo);
    }
}

namespace {

std::vector<QByteArray> Ordenados(const TCodigoCorrida* c)
{
    std::vector<QByteArray> v;
    if (!c) return v;
    for (qsizetype i = 0; i + TamGrupo <= c->Grupos.size(); i += TamGrupo)
        v.push_back(c->Grupos.mid(i, TamGrupo));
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
