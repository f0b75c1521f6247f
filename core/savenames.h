#pragma once

#include <QStandardPaths>
#include <QString>

// Naming rules shared by everything that saves files of the user's (snapshots, recordings).
namespace savenames {

// `prefix` with the characters a file name may not hold (\ / : * ? " < > | and control
// characters) replaced by "_"; empty when nothing but dots and blanks remains, so that a name
// never starts with a dot and hides itself.
QString cleanPrefix(const QString& prefix);

// The stored save folder when it is an absolute path (cleaned of "." and ".."), else the
// user's standard folder of `fallback` (the home folder where there is none). A stored folder
// that is not used is logged, named as `what` ("snapshot folder").
QString absoluteFolderOr(const QString& stored, QStandardPaths::StandardLocation fallback, const QString& what);

// The folder a file dialog opens in: `folder` when it exists. The program's own default folder
// (the user's standard Pictures or Videos folder) is created when missing, as a save would;
// another folder that no longer exists gives its nearest existing parent. Empty stays empty:
// the dialog then chooses.
QString existingDialogFolder(const QString& folder);

}  // namespace savenames
