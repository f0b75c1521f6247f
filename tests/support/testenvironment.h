#pragma once

#include <QString>

namespace testsupport {

// Points HOME and the XDG folders at a fresh temporary folder for this process, so a test
// never reads or writes the user's real settings, documents or caches. Call before the
// application object exists; the folder is removed at exit.
void isolateHome();

// The temporary home folder made by isolateHome().
QString homeFolder();

}  // namespace testsupport
