#include "GeneradorInterfaz.h"

#include "platform/SysUtils.h"

#include <exception>

const QString SMsgGenerandoInterfaz = QStringLiteral("Generando Interfaz Contable...");

namespace {

// The grouped query's fields, found once per run instead of by name on every row.
struct TCamposAgrupados {
    explicit TCamposAgrupados(TDataSet& q)
        : TIP_CONT(q.FieldByName(QStringLiteral("TIP_CONT"))),
          CCO_RELA(q.FieldByName(QStringLiteral("CCO_RELA"))),
          COD_CUEN(q.FieldByName(QStringLiteral("COD_CUEN"))),
          SUB_CUE1(q.FieldByName(QStringLiteral("SUB_CUE1"))),
          COD_TREL(q.FieldByName(QStringLiteral("COD_TREL"))),
          FEC_PROC(q.FieldByName(QStringLiteral("FEC_PROC"))),
          COD_CONC(q.FieldByName(QStringLiteral("COD_CONC"))),
          COD_IPRO(q.FieldByName(QStringLiteral("COD_IPRO"))),
          OBS_ERVA(q.FieldByName(QStringLiteral("OBS_ERVA"))),
          NRO_DOCU(q.FieldByName(QStringLiteral("NRO_DOCU"))),
          COD_CCOS(q.FieldByName(QStringLiteral("COD_CCOS"))),
          CAM_RELA(q.FieldByName(QStringLiteral("CAM_RELA"))),
          NAT_TRAN(q.FieldByName(QStringLiteral("NAT_TRAN"))),
          VAL_TRAN(q.FieldByName(QStringLiteral("VAL_TRAN")))
    {
    }

    // Reads the current row into `f`, reusing its strings' buffers from the row before.
    void Leer(interfaz::TFilaAgrupada& f) const
    {
        TIP_CONT->ReadString(f.TIP_CONT);
        CCO_RELA->ReadString(f.CCO_RELA);
        COD_CUEN->ReadString(f.COD_CUEN);
        SUB_CUE1->ReadString(f.SUB_CUE1);
        COD_TREL->ReadString(f.COD_TREL);
        f.FEC_PROC = FEC_PROC->AsDateTime();
        COD_CONC->ReadString(f.COD_CONC);
        COD_IPRO->ReadString(f.COD_IPRO);
        OBS_ERVA->ReadString(f.OBS_ERVA);
        NRO_DOCU->ReadString(f.NRO_DOCU);
        COD_CCOS->ReadString(f.COD_CCOS);
        CAM_RELA->ReadString(f.CAM_RELA);
        NAT_TRAN->ReadString(f.NAT_TRAN);
        f.VAL_TRAN = VAL_TRAN->AsFloat();
    }

    TField *TIP_CONT, *CCO_RELA, *COD_CUEN, *SUB_CUE1, *COD_TREL, *FEC_PROC, *COD_CONC, *COD_IPRO,
        *OBS_ERVA, *NRO_DOCU, *COD_CCOS, *CAM_RELA, *NAT_TRAN, *VAL_TRAN;
};

QString MensajeOmitida(const interfaz::TFilaAgrupada& f)
{
    return QStringLiteral("Registro omitido: tipo de documento '%1' desconocido (cuenta %2, "
                          "documento %3).")
        .arg(f.TIP_CONT, f.COD_CUEN, f.NRO_DOCU);
}

}  // namespace

TGeneradorInterfaz::TGeneradorInterfaz(TDtmNmIbrax& dtm, std::int32_t codigoEmpresa,
                                       const TFormatSettings& settings)
    : dtm_(dtm), codigoEmpresa_(codigoEmpresa), settings_(settings)
{
}

int TGeneradorInterfaz::AbrirAgrupado(const QString& textoMovimientos, TDateTime fecInic,
                                      TDateTime fecFina)
{
    TRemoteDataSet& q = *dtm_.QryNmIbraxAgru;
    q.Close();
    q.SetCommandText(interfaz::TextoAgrupado(interfaz::ExtraerFiltro(textoMovimientos)));
    q.ParamByName(QStringLiteral("P_FEC_INIC")).SetAsDateTime(fecInic);
    q.ParamByName(QStringLiteral("P_FEC_FINA")).SetAsDateTime(fecFina);
    q.Open();
    return q.RecordCount();
}

QString TGeneradorInterfaz::Nombre(TRemoteDataSet* qry, const char* parametro, int codigo,
                                   const char* campo, QHash<int, QString>& cache)
{
    const auto hit = cache.constFind(codigo);
    if (hit != cache.constEnd())
        return *hit;
    qry->Close();
    qry->ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(codigoEmpresa_);
    qry->ParamByName(QLatin1String(parametro)).SetAsSmallInt(codigo);
    qry->Open();
    const QString nombre =
        qry->IsEmpty() ? QString() : qry->FieldByName(QLatin1String(campo))->AsString();
    cache.insert(codigo, nombre);
    return nombre;
}

void TGeneradorInterfaz::GenerarFilas(IInfoProceso& info, TTextFileWriter& salida,
                                      TResultadoInterfaz& r)
{
    TDataSet& q = *dtm_.QryNmIbraxAgru;
    const TCamposAgrupados campos(q);
    interfaz::TContadorLineas contador;
    QHash<int, QString> conceptos, procesos, centros, nominas;
    interfaz::TConstructorLinea constructor(codigoEmpresa_, settings_);
    interfaz::TFilaAgrupada f;

    q.First();
    while (!q.Eof() && info.ContinuarProceso()) {
        campos.Leer(f);
        info.EmpleadoActual(0, f.COD_CUEN);
        const auto codigo = interfaz::CodigoDocumento(f.TIP_CONT, codigoEmpresa_,
                                                      campos.COD_IPRO->AsInteger(), f.OBS_ERVA);
        if (!codigo) {
            // Such a row would otherwise carry the code of the row before it.
            ++r.Omitidas;
            info.UltimoError(MensajeOmitida(f));
        } else {
            interfaz::TNombresLinea n;
            n.NOM_CONC = Nombre(dtm_.QryNmConce, "P_COD_CONC", campos.COD_CONC->AsInteger(),
                                "NOM_CONC", conceptos);
            n.NOM_IPRO = Nombre(dtm_.QryNmNcipr, "P_COD_IPRO", campos.COD_IPRO->AsInteger(),
                                "NOM_IPRO", procesos);
            n.NOM_CCOS = Nombre(dtm_.QryGnCcost, "P_COD_CCOS", campos.COD_CCOS->AsInteger(),
                                "NOM_CCOS", centros);
            n.NOM_TNOM = Nombre(dtm_.QryNmTnomi, "P_COD_TNOM", StrToInt(f.CAM_RELA), "NOM_TNOM",
                                nominas);
            const std::int32_t numero = contador.Siguiente(*codigo);
            salida.WriteLine(constructor.Linea(f, *codigo, numero, n));
            TTotalesCodigo& t = r.PorCodigo[*codigo];
            ++t.Lineas;
            (f.NAT_TRAN == QLatin1String("D") ? t.Debitos : t.Creditos) += f.VAL_TRAN;
            ++r.Lineas;
        }
        q.Next();
        info.EmpleadoActualTerminado();
    }
    r.Detenido = !q.Eof();
}

TResultadoInterfaz TGeneradorInterfaz::Generar(
    const QString& archivo, const QString& codePage,
    const std::function<std::unique_ptr<IInfoProceso>()>& crearInfo)
{
    TTextFileWriter salida(archivo, codePage);
    const std::unique_ptr<IInfoProceso> info = crearInfo();
    info->Inicializar(dtm_.QryNmIbraxAgru->RecordCount(), true);
    info->MensajeDelProceso(SMsgGenerandoInterfaz);

    TResultadoInterfaz r;
    std::exception_ptr error;
    try {
        GenerarFilas(*info, salida, r);
    } catch (...) {
        error = std::current_exception();
    }
    // The lines so far replace the file also after an error; a writer that failed only discards.
    try {
        salida.Commit();
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    info->Finalizar();
    if (error)
        std::rethrow_exception(error);
    return r;
}
