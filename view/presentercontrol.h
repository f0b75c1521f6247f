#pragma once

#include <QObject>

// Stand-in for the GUI-side state of the presenter tools.
class PresenterControl : public QObject
{
    Q_OBJECT

public:
    // The presenter tool that owns the mouse.
    enum PresenterTool { None = 0, SpotLight = 1, Magnifier = 2, Laser = 4 };
    Q_ENUM(PresenterTool)

    explicit PresenterControl(QObject* parent);
};
