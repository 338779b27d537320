#pragma once

#include <QByteArray>
#include <QString>

// What an update archive may put into the new application folder: regular files, folders and
// symbolic links that stay inside it, with no set-user or set-group ID. A signed archive is still
// checked, so a release made by mistake cannot reach beyond the installation.
class UpdateArchiveCheck {
public:
    // Why the archive's verbose listing (`tar -tv --absolute-names --numeric-owner`, in the C
    // locale) names a member that may not be unpacked; empty when none does.
    static QString refusedInListing(const QByteArray& listing);

    // Why the unpacked `folder` holds something that may not be installed (a link leading out of
    // it, or a file that is no regular file, folder or link); empty when nothing does.
    static QString refusedInFolder(const QString& folder);

private:
    static QString refusedMember(const QString& line);
    static QString refusedEntry(const QString& path, const QString& root);
};
