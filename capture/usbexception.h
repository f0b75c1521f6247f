#pragma once

#include <exception>
#include <string>

// A failed USB request: the status code (a libusb error, or -1) and what was being attempted.
// Used only inside the USB descriptor code; it never leaves it.
class USBException : public std::exception
{
public:
    USBException(int code, std::string message);

    int code() const { return _code; }
    // message + " - " + descriptionForError(code)
    const char* what() const noexcept override;

    // A readable text for a status code, on a "(0x%08X) " prefix of the code.
    static std::string descriptionForError(int code);

private:
    int _code;
    std::string _message;
    std::string _what;
};
