#pragma once

#include <QString>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// Pieces the option pages share.
namespace ImageOptionWidgets {

// A read-only folder field with its "..." browse button, in a row of spacing 0.
QHBoxLayout* folderRow(QWidget* parent, const char* editName, const char* buttonName, QLineEdit** edit,
                       QPushButton** button);
// The folder dialog over parent, starting at the edit's folder; a chosen folder replaces it.
void browseFolder(QWidget* parent, QLineEdit* edit);
// Low, Medium, High with their ids as item data.
void fillQualities(QComboBox* box);
// Bmp and Tiff have no quality setting.
bool formatHasQuality(const QString& formatId);

}  // namespace ImageOptionWidgets
