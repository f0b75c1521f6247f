#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

// Lets the window manager's request to close the main window (Alt+F4, the close button of its
// title bar) through while a modal dialog, such as the options, blocks the window. Qt drops
// such a request, so the window would stay open and its state unsaved; here it closes the
// window as the program does, which ends the open dialogs before it asks its questions.
// X11 only.
class X11CloseRequestFilter : public QAbstractNativeEventFilter
{
public:
    // Installed on the application for window; null when the program does not run on X11.
    static std::unique_ptr<X11CloseRequestFilter> install(QWidget* window);

    // The atoms of the WM_PROTOCOLS message and of its WM_DELETE_WINDOW request.
    X11CloseRequestFilter(QWidget* window, uint32_t protocolsAtom, uint32_t deleteWindowAtom);
    ~X11CloseRequestFilter() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    QPointer<QWidget> _window;
    uint32_t _protocolsAtom;
    uint32_t _deleteWindowAtom;
    bool _installed = false;
};
