#pragma once

class QUrl;
class QWidget;

namespace DesktopLink {

// Opens url in the desktop's application for it; when none takes it, says so in a warning box
// over parent. Returns whether it was opened.
bool openOrWarn(const QUrl& url, QWidget* parent);

}  // namespace DesktopLink
