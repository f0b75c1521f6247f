#pragma once

#include "app/applicaionmanagerbase.h"

#include <QPointer>

class ViewOut;

// Stand-in for the cursor manager's base: remembers the view it would put its cursors on.
class CursorManagerBase : public ApplicaionManagerBase
{
    Q_OBJECT

public:
    explicit CursorManagerBase(QObject* parent);

    void setView(ViewOut* view);
    ViewOut* view() const;

private:
    QPointer<ViewOut> _view;
};
