#pragma once

#include <QString>

class QPoint;
class QPrinter;
class QWidget;

// Every modal question the snapshot flows put to the user, in one place, so that a test can
// answer them without a dialog. The desktop answers come from ui/desktopprompts.
class ModalPrompts
{
public:
    virtual ~ModalPrompts() = default;

    // What to do with a picture just taken, asked at the global position: 1 save, 2 open as
    // PDF, 3 print, 4 copy, 0 dismissed.
    virtual int askSnapshotAction(const QPoint& globalPos) = 0;
    // A file name to save under; empty when cancelled. `selectedFilter` is the preselected
    // filter on entry. `*unanswered` tells whether the program ended the dialog before the user
    // answered it (the window was closed meanwhile), which is no cancel of the user's.
    virtual QString askSaveFileName(QWidget* parent, const QString& startFolder, const QString& filters,
        QString* selectedFilter, bool* unanswered) = 0;
    // Shows a warning with an OK button and returns when it is closed.
    virtual void warn(QWidget* parent, const QString& title, const QString& text) = 0;
    // As warn(), for a warning that the question asked next depends on (why it is asked, what its
    // answers keep): it is shown before that question even while other warnings are held back.
    virtual void warnBeforeQuestion(QWidget* parent, const QString& title, const QString& text) = 0;
    // Lets the user set up `printer`; true when printing should go ahead.
    virtual bool askPrint(QPrinter* printer, QWidget* parent) = 0;

    enum class SnapSetExitAnswer { Save, Discard, Cancel };
    // Whether to save the running snap set before the program closes. Cancel keeps it open,
    // which is also the answer where nobody can be asked.
    virtual SnapSetExitAnswer askSaveSnapSetOnExit(QWidget* parent)
    {
        Q_UNUSED(parent)
        return SnapSetExitAnswer::Cancel;
    }
};
