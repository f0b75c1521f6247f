#pragma once

#include <QMessageBox>
#include <QString>

namespace testsupport {

// Answers the next message box that opens with button, and records its text. Call before
// the code that shows it.
void answerNextMessageBox(QMessageBox::StandardButton button, QString* text);

}  // namespace testsupport
