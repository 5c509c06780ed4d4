/*
 * Loads a module library, calls its entry points through resolved pointers and unloads it in a
 * strict order. The loaded_ flag, not the pointers, records that the module may hold objects:
 * Resize does nothing until it is set, and Close calls the unload entry only then. Close clears
 * the pointers before the library goes, since they lead into its code.
 */
#include "host/ModuleHost.h"

#include "platform/Exceptions.h"

#include <QWidget>

namespace {

// The pointer is borrowed from the string, which must outlive the call that receives it and not
// change meanwhile.
const char16_t* Utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace

TModuleHost::~TModuleHost()
{
    Close();
}

QString TModuleHost::Open(const QString& path)
{
    Close();
    library_.setFileName(path);
    if (!library_.load())
        return QStringLiteral("No se pudo cargar el módulo %1: %2").arg(path, library_.errorString());
    auto resolve = [this](const char* name) { return library_.resolve(name); };
    loadW_ = reinterpret_cast<TZOpLoadDllW>(resolve("ZOpLoadDllW"));
    unload_ = reinterpret_cast<TZOpUnLoadDll>(resolve("ZOpUnLoadDll"));
    resize_ = reinterpret_cast<TCambiarTamano>(resolve("CambiarTamano"));
    resizeW_ = reinterpret_cast<TCambiarTamanoW>(resolve("CambiarTamanoW"));
    // All four are required. Clearing loadW_ makes IsOpen false and Load refuse; the other
    // pointers stay unused because loaded_ is still false.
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
    // find() knows only widgets created by this process's own Qt, so an id from elsewhere gives
    // null.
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

void TModuleHost::Close()
{
    if (loaded_ && unload_) {
        // Cleared first, so a second Close, or one made during the unload, does not call it again.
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
