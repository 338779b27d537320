#pragma once

#include <QLibrary>
#include <QStringList>

// One of the application's own modules (a shared library that lands beside the binary), loaded
// the first time something needs it: the libraries it links (the web engine, Qt Multimedia) are
// mapped only by a run that shows what needs them. Once loaded it stays loaded: what it made may
// outlive any one user, and those libraries' threads outlive them all.
class DeferredModule {
public:
    // `what` names the module in log lines ("sound"); `without` says what the application does
    // when the module cannot be had ("sounds stay silent").
    DeferredModule(QString fileName, const char* entrySymbol, QString what, QString without,
                   QStringList folders = defaultFolders());

    // The module's entry point, loading the module on the first call. Null when the module is
    // missing or cannot be loaded, which one WARNING says.
    template <typename Function> Function entryPoint() { return reinterpret_cast<Function>(load()); }

    // Another function of the module once it is loaded; null before, or when the module lacks it.
    template <typename Function> Function function(const char* symbol)
    {
        return reinterpret_cast<Function>(isLoaded() ? m_library.resolve(symbol) : nullptr);
    }

    bool isLoaded() const { return m_entry != nullptr; }

    // Beside the application, then the build folder (where the test programs find them too).
    static QStringList defaultFolders();

private:
    QFunctionPointer load();

    const QString m_fileName;
    const char* const m_entrySymbol;
    const QString m_what;
    const QString m_without;
    const QStringList m_folders;
    QLibrary m_library;
    bool m_tried = false;
    QFunctionPointer m_entry = nullptr;
};
