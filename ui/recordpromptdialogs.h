#pragma once

#include "recording/recordmanager.h"

class NoticeGate;
class QWidget;

// The record manager's questions as dialogs over the main window.
class RecordPromptDialogs
{
public:
    // Dialogs over `window`; once it is gone, a stop is confirmed and nothing else is asked.
    // The warning of a recording that stopped by itself passes `gate`.
    static RecordPrompts forWindow(QWidget* window, NoticeGate* gate);
};
