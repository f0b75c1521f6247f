#pragma once

#include <QObject>

// An event filter that swallows every event of the objects it watches. Kept for widgets that
// must stay inert while shown; nothing installs it today.
class FocusHelper : public QObject
{
    Q_OBJECT

public:
    explicit FocusHelper(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
