#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// Runs a command-line tool (pdfinfo, tiffinfo, identify, ...) on a file the program wrote and
// returns its standard output; empty when it does not finish within 30 s or exits non-zero.
QString runTool(const QString& program, const QStringList& arguments);

// The number of pages (directories) tiffinfo lists in a TIFF file; 0 when it cannot read it.
int tiffDirectoryCount(const QString& path);

}  // namespace testsupport
