#pragma once

class EngineClient;
class QAction;

// The picture effect buttons of the effects toolbars. Split screen and freeze exclude each
// other; negative and black-and-white combine with anything. Each command goes to the main
// camera (an empty camera id) with the button's state at the moment it is sent; without an
// engine end nothing is sent.
namespace PictureEffects {

void splitScreenToggled(QAction* split, QAction* freeze, EngineClient* engine);
void freezeToggled(QAction* freeze, QAction* split, EngineClient* engine);
void negativeToggled(QAction* negative, EngineClient* engine);
void blackAndWhiteToggled(QAction* blackAndWhite, EngineClient* engine);

}  // namespace PictureEffects
