#pragma once

#include "recording/recordmanager.h"

class QWidget;

// The record manager's questions as dialogs over the main window.
class RecordPromptDialogs
{
public:
    // Dialogs over `window`; once it is gone, a stop is confirmed and nothing else is asked.
    static RecordPrompts forWindow(QWidget* window);
};
