// SPDX-License-Identifier: Apache-2.0
#include "host/ModuleHost.h"

#include "platform/Exceptions.h"

#include <QFile>
#include <QWidget>

#include <elf.h>

#include <algorithm>
#include <cstring>

namespace {

// Why an ELF file cannot be mapped whole: its loadable segments reach past its end (a copy cut
// short), and the loader would map pages that fault with a bus error when touched. Empty for a
// whole file, or for one that is no ELF file (the loader then says what it is).
template <typename Ehdr, typename Phdr>
QString SegmentosFuera(const QByteArray& cabecera, qint64 tamano, QFile& archivo)
{
    // The caller reads up to 64 bytes, which suits both classes: a 64-bit header needs all of
    // them, a 32-bit one only 52.
    if (cabecera.size() < qsizetype(sizeof(Ehdr))) return QStringLiteral("le falta la cabecera");
    Ehdr e;
    std::memcpy(&e, cabecera.constData(), sizeof e);
    // Another entry size, or no entries, leaves nothing to measure here, so the loader gets to
    // judge the file.
    if (e.e_phentsize != sizeof(Phdr) || e.e_phnum == 0) return {};
    // With e_phoff 64 and ten 56-byte entries the table ends at 624, so a 600-byte file is
    // reported here, before any entry is read.
    const quint64 tabla = e.e_phoff + quint64(e.e_phnum) * sizeof(Phdr);
    if (tabla > quint64(tamano) || !archivo.seek(qint64(e.e_phoff)))
        return QStringLiteral("tiene %1 bytes y su tabla de segmentos llega a %2")
            .arg(tamano)
            .arg(tabla);
    const QByteArray bytes = archivo.read(qint64(e.e_phnum) * qint64(sizeof(Phdr)));
    quint64 fin = 0;
    for (int i = 0; i < e.e_phnum; ++i) {
        Phdr ph;
        std::memcpy(&ph, bytes.constData() + qsizetype(i) * qsizetype(sizeof ph), sizeof ph);
        // Only bytes stored in the file count: p_memsz may be larger, and the loader fills that
        // difference with zeros. Segments at 0 with 4096 bytes and at 8192 with 1000 give fin
        // 9192, so a 9000-byte file is short.
        if (ph.p_type == PT_LOAD) fin = std::max<quint64>(fin, ph.p_offset + ph.p_filesz);
    }
    if (fin > quint64(tamano))
        return QStringLiteral("tiene %1 bytes y sus segmentos cargables llegan a %2")
            .arg(tamano)
            .arg(fin);
    return {};
}

// Reads the magic and the class byte, then picks the matching header layout. An empty answer means
// only that no cut was found; it is also what an unopenable file gives.
QString ModuloIncompleto(const QString& path)
{
    QFile archivo(path);
    if (!archivo.open(QIODevice::ReadOnly)) return {};   // the loader says why
    const QByteArray cabecera = archivo.read(sizeof(Elf64_Ehdr));
    if (cabecera.size() < EI_NIDENT || std::memcmp(cabecera.constData(), ELFMAG, SELFMAG) != 0)
        return {};
    const qint64 tamano = archivo.size();
    return cabecera[EI_CLASS] == ELFCLASS64
               ? SegmentosFuera<Elf64_Ehdr, Elf64_Phdr>(cabecera, tamano, archivo)
               : SegmentosFuera<Elf32_Ehdr, Elf32_Phdr>(cabecera, tamano, archivo);
}

// The pointer belongs to the string's buffer, so it holds only while that string lives unchanged.
// Load and Resize pass strings that outlive their calls.
const char16_t* Utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace

TModuleHost::~TModuleHost()
{
    Close();
}

// Closes the previous module first, so after an error no module is open, not even the earlier one.
QString TModuleHost::Open(const QString& path)
{
    Close();
    if (const QString motivo = ModuloIncompleto(path); !motivo.isEmpty())
        return QStringLiteral("No se pudo cargar el módulo %1: el archivo está incompleto (%2).")
            .arg(path, motivo);
    library_.setFileName(path);
    if (!library_.load())
        return QStringLiteral("No se pudo cargar el módulo %1: %2").arg(path, library_.errorString());
    auto resolve = [this](const char* name) { return library_.resolve(name); };
    loadW_ = reinterpret_cast<TZOpLoadDllW>(resolve("ZOpLoadDllW"));
    unload_ = reinterpret_cast<TZOpUnLoadDll>(resolve("ZOpUnLoadDll"));
    resize_ = reinterpret_cast<TCambiarTamano>(resolve("CambiarTamano"));
    resizeW_ = reinterpret_cast<TCambiarTamanoW>(resolve("CambiarTamanoW"));
    // loadW_ is what IsOpen and Load test, so it is cleared before the file is unloaded. The other
    // pointers are not called meanwhile, because loaded_ stays false until Load runs.
    if (!loadW_ || !unload_ || !resize_ || !resizeW_) {
        loadW_ = nullptr;
        library_.unload();
        return QStringLiteral("El módulo %1 no tiene los puntos de entrada de un módulo de proceso").arg(path);
    }
    return {};
}

QWidget* TModuleHost::Load(const TModuleSession& s)
{
    if (!loadW_)
        throw Exception(QStringLiteral("No hay ningún módulo abierto"));
    loaded_ = true;   // a failed load may leave objects that only the unload releases
    const uintptr_t id = loadW_(s.HandleTareas, Utf16(s.Protocolo), Utf16(s.AliasCnx),
                                Utf16(s.Servidor), Utf16(s.Usuario), Utf16(s.Password),
                                Utf16(s.Empresa), Utf16(s.ParamsExtra), Utf16(s.VersionFecha));
    // find knows only the widgets of this process's own Qt, so the id must come from a widget
    // created with the same Qt library as the host's.
    QWidget* window = QWidget::find(static_cast<WId>(id));
    if (!window)
        throw Exception(QStringLiteral("El módulo no devolvió ninguna ventana (id %1)").arg(id));
    return window;
}

void TModuleHost::Resize(int32_t width, int32_t height)
{
    if (loaded_)
        resize_(width, height);
}

void TModuleHost::Resize(const QString& width, const QString& height)
{
    if (loaded_)
        resizeW_(Utf16(width), Utf16(height));
}

// May run repeatedly: Open and the destructor both call it, and with nothing loaded it only resets
// the pointers.
void TModuleHost::Close()
{
    if (loaded_ && unload_) {
        // Cleared before the call, so an unload that throws is not tried a second time.
        loaded_ = false;
        try {
            unload_();
        } catch (...) {
            // Unloading must go on; the module's objects are gone or lost either way.
        }
    }
    loadW_ = nullptr;
    unload_ = nullptr;
    resize_ = nullptr;
    resizeW_ = nullptr;
    if (library_.isLoaded())
        library_.unload();
}
