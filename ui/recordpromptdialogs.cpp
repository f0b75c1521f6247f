/*
 * Builds the RecordPrompts callbacks. Each callback captures guarded pointers, so one that runs
 * after the window or notice gate is destroyed sees null instead of a dangling pointer. Every
 * callback first checks the window and ModalDialogs::refusingNew(). When that check stops it, the
 * stop question answers yes, the warnings show nothing, and the file name comes back empty.
 */
#include "ui/recordpromptdialogs.h"

#include "core/savenames.h"
#include "ui/modaldialogs.h"
#include "ui/noticegate.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

RecordPrompts RecordPromptDialogs::forWindow(QWidget* window, NoticeGate* gate)
{
    const QPointer<QWidget> parent(window);
    const QPointer<NoticeGate> noticeGate(gate);
    RecordPrompts prompts;
    // While the program ends unasked, nothing is shown: the recording stops (its file is kept),
    // and a name is not given.
    prompts.confirmStopRecording = [parent] {
        if (!parent || ModalDialogs::refusingNew())
            return true;
        const QString text = QCoreApplication::translate("RecordManager", "Do you want to stop recording?");
        // No is the default button, so pressing Enter does not stop the recording.
        return QMessageBox::question(parent, QString(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    // The text is translated at run time in the "RecordManager" context. QT_TRANSLATE_NOOP below
    // only marks strings for extraction, so both must use the same context.
    const auto errorBox = [parent](const char* text) {
        if (!parent || ModalDialogs::refusingNew())
            return;
        QMessageBox::warning(parent, QCoreApplication::translate("RecordManager", "Error"),
                             QCoreApplication::translate("RecordManager", text), QMessageBox::Ok);
    };
    prompts.warnNotWritable = [errorBox] { errorBox(QT_TRANSLATE_NOOP("RecordManager",
                                                                      "You must have write permission to the output directory.")); };
    prompts.warnFileInUse = [errorBox] {
        errorBox(QT_TRANSLATE_NOOP("RecordManager", "The file is being recorded by another program. Choose another name."));
    };
    prompts.warnRecordingStopped = [parent, noticeGate](const QString& text) {
        if (!parent || !noticeGate || ModalDialogs::refusingNew())
            return;
        // Not exec(): the stop that brings this is still being handled below.
        noticeGate->warn(parent, QCoreApplication::translate("RecordManager", "Error"), text);
    };
    prompts.askFileName = [parent](const QString& folder, const QString& filter) {
        if (!parent || ModalDialogs::refusingNew())
            return QString();
        // The selected filter starts as the whole filter string. A cancelled dialog returns an
        // empty name.
        QString selected = filter;
        return QFileDialog::getSaveFileName(parent, QString(), savenames::existingDialogFolder(folder), filter, &selected);
    };
    return prompts;
}
