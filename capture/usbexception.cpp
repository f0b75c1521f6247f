/*
 * Builds the text of a failed USB request. The constructor joins the caller's message with a
 * description of the status code and stores the result, so what() returns a pointer that stays
 * valid as long as the exception does. The description starts with the code in hexadecimal. It
 * then gives a fixed text for three listed codes, libusb's name and text for libusb's negative
 * codes, or otherwise the code split into system, subsystem and error fields.
 */
#include "capture/usbexception.h"

#include <libusb.h>

#include <cstdio>

USBException::USBException(int code, std::string message)
    : _code(code)
    , _message(std::move(message))
    , _what(_message + " - " + descriptionForError(code))
{
}

const char* USBException::what() const noexcept
{
    return _what.c_str();
}

std::string USBException::descriptionForError(int code)
{
    char text[1024];
    const unsigned value = unsigned(code);
    // prefix is the number of characters written, 13 for the eight-digit form, so every text below
    // is appended right after it.
    const int prefix = std::snprintf(text, sizeof text, "(0x%08X) ", value);
    char* rest = text + prefix;
    const size_t room = sizeof text - size_t(prefix);
    // The device-level codes of the original USB stack keep their fixed texts.
    switch (value) {
    case 0xE00002C5u:
        std::snprintf(rest, room, " Device already open with exclusive access.");
        return text;
    case 0xE00002EDu:
        std::snprintf(rest, room, " Device not responding.");
        return text;
    case 0xE000404Fu:
        std::snprintf(rest, room, " pipe stalled.");
        return text;
    default:
        break;
    }
    // LIBUSB_ERROR_OTHER (-99) is libusb's lowest code. For example, -1 gives "(0xFFFFFFFF) libusb
    // error -1 ...", while -100 falls through to the field split below.
    if (code < 0 && code >= LIBUSB_ERROR_OTHER) {
        std::snprintf(rest, room, "libusb error %d %s: %s", code, libusb_error_name(code), libusb_strerror(code));
        return text;
    }
    // Bits 26 and up give the system, bits 14 to 25 the subsystem and the low 14 bits the error;
    // for example, 5 splits into system 0, subsystem 0, error 5.
    const unsigned system = value >> 26;
    const unsigned subsystem = (value >> 14) & 0xFFF;
    const unsigned error = value & 0x3FFF;
    if (system != 56)
        std::snprintf(rest, room, "error %u(0x%X) from system %u(0x%X) - subsytem %u(0x%X) ", error, error, system,
            system, subsystem, subsystem);
    else if (subsystem == 0)
        std::snprintf(rest, room, "IOKit common error %u(0x%X) ", error, error);
    else if (subsystem == 1)
        std::snprintf(rest, room, "USB error %u(0x%X) ", error, error);
    else
        std::snprintf(rest, room, "IOKit error %u(0x%X) from subsytem %u(0x%X) ", error, error, subsystem, subsystem);
    return text;
}
