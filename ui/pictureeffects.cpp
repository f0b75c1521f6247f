/*
 * Each handler reads its action's checked state and emits the matching engine signal for the main
 * camera, named by an empty id. Split screen and freeze clear each other only when turned on.
 */
#include "ui/pictureeffects.h"

#include "core/engineclient.h"

#include <QAction>

namespace PictureEffects {

void splitScreenToggled(QAction* split, QAction* freeze, EngineClient* engine)
{
    // Turning split screen off leaves freeze as it is.
    if (split->isChecked())
        freeze->setChecked(false);
    if (engine)
        emit engine->splitScreen(QString(), split->isChecked());
}

void freezeToggled(QAction* freeze, QAction* split, EngineClient* engine)
{
    if (freeze->isChecked())
        split->setChecked(false);
    if (engine)
        emit engine->setFreezeCamera(QString(), freeze->isChecked());
}

void negativeToggled(QAction* negative, EngineClient* engine)
{
    // Negative clears no other effect.
    if (engine)
        emit engine->setNegativeCamera(QString(), negative->isChecked());
}

void blackAndWhiteToggled(QAction* blackAndWhite, EngineClient* engine)
{
    if (engine)
        emit engine->setBlackAndWhiteCamera(QString(), blackAndWhite->isChecked());
}

}  // namespace PictureEffects
