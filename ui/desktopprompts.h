#pragma once

#include "snapshots/modalprompts.h"

#include <QObject>
#include <QPointer>

class NoticeGate;

// The snapshot flows' questions as the user sees them: the action menu, Qt's save and print
// dialogs and a warning box, which passes `gate` unless a question depends on it.
class DesktopPrompts : public QObject, public ModalPrompts
{
    Q_OBJECT

public:
    explicit DesktopPrompts(NoticeGate* gate, QObject* parent = nullptr);

    int askSnapshotAction(const QPoint& globalPos) override;
    QString askSaveFileName(QWidget* parent, const QString& startFolder, const QString& filters,
        QString* selectedFilter, bool* unanswered) override;
    void warn(QWidget* parent, const QString& title, const QString& text) override;
    void warnBeforeQuestion(QWidget* parent, const QString& title, const QString& text) override;
    bool askPrint(QPrinter* printer, QWidget* parent) override;
    SnapSetExitAnswer askSaveSnapSetOnExit(QWidget* parent) override;

private:
    // Shows the warning box and returns once it is closed; only logs it while the program ends
    // unasked.
    static void showWarning(QWidget* parent, const QString& title, const QString& text);

    QPointer<NoticeGate> _gate;
};
