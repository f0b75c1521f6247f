#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// Runs this test program again with QT_SCALE_FACTOR=factor (device pixel ratio factor on
// the offscreen platform) for the given test functions. Returns its exit code; output holds
// what it printed.
int runAtScaleFactor(int factor, const QStringList& testFunctions, QString* output);

}  // namespace testsupport
