#pragma once

#include "snapshots/modalprompts.h"

#include <QPoint>
#include <QPrinter>
#include <QStringList>

#include <functional>

namespace testsupport {

// Answers the snapshot flows' questions from a script and records what was asked.
struct ScriptedPrompts : ModalPrompts
{
    int action = 0;  // the menu's answer
    QString saveName;  // the save dialog's answer; empty: cancelled
    // The save dialog is ended by the program, unanswered (a close of the window).
    bool saveUnanswered = false;
    // Runs while the save dialog is open, before it answers.
    std::function<void()> onSave;
    int saveAsked = 0;
    // Sets up the printer when the print dialog is accepted; null: the dialog is cancelled.
    std::function<void(QPrinter*)> print;
    // Runs when the menu is asked, before it answers.
    std::function<void()> onAsk;
    // Runs while a warning is shown, with its parent, as long as the box would be open.
    std::function<void(QWidget*)> onWarn;

    int actionsAsked = 0;
    QString saveFolder;
    QString saveFilters;
    QString preselectedFilter;
    QStringList warnings;  // "title: text"
    SnapSetExitAnswer snapSetExitAnswer = SnapSetExitAnswer::Cancel;
    int snapSetExitAsked = 0;

    int askSnapshotAction(const QPoint&) override
    {
        ++actionsAsked;
        if (onAsk)
            onAsk();
        return action;
    }
    QString askSaveFileName(QWidget*, const QString& startFolder, const QString& filters, QString* selectedFilter,
        bool* unanswered) override
    {
        ++saveAsked;
        saveFolder = startFolder;
        saveFilters = filters;
        preselectedFilter = selectedFilter ? *selectedFilter : QString();
        if (onSave)
            onSave();
        *unanswered = saveUnanswered;
        return saveUnanswered ? QString() : saveName;
    }
    void warn(QWidget* parent, const QString& title, const QString& text) override
    {
        warnings.append(title + ": " + text);
        if (onWarn)
            onWarn(parent);
    }
    void warnBeforeQuestion(QWidget* parent, const QString& title, const QString& text) override
    {
        warn(parent, title, text);
    }
    SnapSetExitAnswer askSaveSnapSetOnExit(QWidget*) override
    {
        ++snapSetExitAsked;
        return snapSetExitAnswer;
    }
    bool askPrint(QPrinter* printer, QWidget*) override
    {
        if (!print)
            return false;
        print(printer);
        return true;
    }
};

}  // namespace testsupport
