#include "engine/presenterinterface.h"

PresenterInterface::PresenterInterface(PresenterToolType type, QObject* parent)
    : QObject(parent)
    , m_type(type)
{
}

PresenterInterface::~PresenterInterface() = default;

bool PresenterInterface::interceptMouseMove() const
{
    return m_enabled;
}

bool PresenterInterface::enabled() const
{
    return m_enabled;
}

void PresenterInterface::setEnabled(bool on)
{
    m_enabled = on;
}

void PresenterInterface::drawOnFrame(QPainter&) {}
void PresenterInterface::drawOnView(QPainter&) {}
void PresenterInterface::drawOnRecordFrame(QPainter&) {}
void PresenterInterface::renderSnapshot(QPainter&) {}
void PresenterInterface::mousePress(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers) {}
void PresenterInterface::mouseRelease(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers) {}
void PresenterInterface::mouseDoubleClick(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers) {}
void PresenterInterface::mouseChange(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers) {}
void PresenterInterface::update() {}
