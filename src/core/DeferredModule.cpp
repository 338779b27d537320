/*
 * Finds a shared library in a list of folders on first use, resolves its entry symbol and
 * remembers the outcome, so later calls cost no search and a failure is logged once.
 */
#include "DeferredModule.h"

#include "Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

DeferredModule::DeferredModule(QString fileName, const char* entrySymbol, QString what, QString without,
                               QStringList folders)
    : m_fileName(std::move(fileName))
    , m_entrySymbol(entrySymbol)
    , m_what(std::move(what))
    , m_without(std::move(without))
    , m_folders(std::move(folders))
{
}

QStringList DeferredModule::defaultFolders()
{
    return {QCoreApplication::applicationDirPath(), QStringLiteral(QUORBELLE_MODULE_DIR)};
}

QFunctionPointer DeferredModule::load()
{
    if (m_tried) {
        return m_entry;
    }
    // Set before the search, so a failed attempt counts too and is not repeated.
    m_tried = true;
    for (const QString& folder : m_folders) {
        const QString file = QDir(folder).filePath(m_fileName);
        if (!QFileInfo::exists(file)) {
            continue;
        }
        m_library.setFileName(file);
        // resolve() loads the library first if needed, so null means either a failed load or a
        // missing symbol. The first folder that has the file decides: later ones are not tried
        // after a failure.
        m_entry = m_library.resolve(m_entrySymbol);
        if (!m_entry) {
            QLOG(Logger::shared(), LogLevel::warning, "load()",
                 QStringLiteral("The %1 module cannot be loaded (%2): %3")
                     .arg(m_what, m_library.errorString(), m_without));
        }
        return m_entry;
    }
    QLOG(Logger::shared(), LogLevel::warning, "load()",
         QStringLiteral("No %1 module in %2: %3").arg(m_what, m_folders.join(QStringLiteral(", ")), m_without));
    return nullptr;
}
