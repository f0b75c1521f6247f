/*
 * Appends each address it is handed to the public list in place of opening it.
 */
#include "support/urlrecorder.h"

namespace testsupport {

void UrlRecorder::open(const QUrl& url)
{
    opened.append(url);
}

}  // namespace testsupport
