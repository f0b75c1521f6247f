#pragma once

#include <QPushButton>

// The flat "…" button beside a folder field that opens the folder dialog. The application
// style sheet gives it its size and its rounded right-hand corners; a form may set its own text.
class BrowseButton : public QPushButton
{
    Q_OBJECT

public:
    explicit BrowseButton(QWidget* parent = nullptr);
};
